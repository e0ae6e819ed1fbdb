#include "widgets/Memo.h"

#include "platform/Encoding.h"
#include "platform/Files.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next control; a memo takes no tab characters from the keyboard.
    setTabChangesFocus(true);
}

void TMemo::AppendLine(const std::string &line)
{
    // An appended line is the record of a trial: undo must not take it back, and a long session
    // must not pile up undo steps. Turning undo off drops the steps so far as well, so undo
    // reaches back at most to what was typed after the last appended line.
    const bool undoEnabled = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    const auto restoreUndo = qScopeGuard([this, undoEnabled] { setUndoRedoEnabled(undoEnabled); });

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // After an appended line the document ends in the empty block that its line end opened;
    // text typed by the user may end without one, and then the new line starts a block of its
    // own and stays without a line end, as the user's text was.
    const bool atLineStart = cursor.block().length() == 1;
    if (!atLineStart)
        cursor.insertBlock();
    const int lineStart = cursor.position();
    cursor.insertText(QString::fromStdString(line));
    if (atLineStart)
        cursor.insertBlock();
    cursor.setPosition(lineStart);
    setTextCursor(cursor);
}

QStringList TMemo::Lines() const
{
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool lastAndEmpty = !block.next().isValid() && block.length() == 1;
        if (!lastAndEmpty)
            lines.append(block.text());
    }
    return lines;
}

void TMemo::Clear()
{
    clear();
}

std::string TMemo::EncodedText() const
{
    // toPlainText() would turn a typed no-break space into a plain one; the file keeps what was
    // typed, so only the separators between lines are rewritten.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return EncodeCp1251(text);
}

void TMemo::SaveToFile(const std::string &path) const
{
    SaveBytesToFileAtomic(path, EncodedText());
}
