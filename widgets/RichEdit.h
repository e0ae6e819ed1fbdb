#pragma once

#include <QTextEdit>

//! A read-only box that shows a rich-text (RTF) file with its formatting.
class TRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit TRichEdit(QWidget *parent = nullptr);

    //! Shows the RTF file in place of what the box showed. A file that cannot be opened raises
    //! EFOpenError ("Cannot open file "<path>". <reason>") and leaves the box as it was.
    void LoadFromFile(const QString &path);
};
