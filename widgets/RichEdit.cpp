/*
 * Opens the file before touching the document, so a failed open throws with the old content still
 * showing; otherwise ReadRtf works directly on the box's own document and the caret returns to the
 * start.
 */
#include "widgets/RichEdit.h"

#include "platform/Exceptions.h"
#include "platform/RtfReader.h"

#include <QFile>
#include <QTextCursor>

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

void TRichEdit::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(path, file.errorString())
                              .toStdString());
    ReadRtf(file.readAll(), *document());
    // Shown from the top, as a freshly loaded document.
    setTextCursor(QTextCursor(document()));
}
