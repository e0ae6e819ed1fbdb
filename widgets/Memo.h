#pragma once

#include "platform/LogTarget.h"

#include <QPlainTextEdit>
#include <QStringList>

//! A multi-line text box that keeps its text as lines. Every appended line is stored with its
//! line end, so after appending "a" and "b" the text is "a\nb\n" and Lines() is {"a", "b"}:
//! a last line that is empty (the end of the last appended line) is not one of the Lines.
//! Tab moves the focus on, as in the other controls.
class TMemo : public QPlainTextEdit, public TLogTarget
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    //! Adds the line (UTF-8) as the new last line and puts the caret, with no selection, at the
    //! start of that line. The line cannot be undone, nor can anything before it.
    void AppendLine(const std::string &line) override;
    QStringList Lines() const;
    void Clear();

    //! The whole text in code page 1251 with CR LF for every line end, as the files of the
    //! memo hold it.
    std::string EncodedText() const;
    //! Writes EncodedText() to the file, replacing it only once the whole text is written; throws
    //! EFCreateError or EWriteError.
    void SaveToFile(const std::string &path) const;
};
