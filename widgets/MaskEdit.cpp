/*
 * Gives a QLineEdit the classic edit masks. SetEditMask turns a mask into FPositions, one entry
 * per shown character, and these into Qt's own input mask; Text and SetText then translate between
 * the shown text and the caller's text by position. Key presses pass through KeyDown and KeyPress,
 * whose handlers can replace or swallow them, and then through HandleKey to the line edit. Visible
 * changes meet in ReportDisplay, which compares the display with the last one reported, so that
 * one change raises Change once.
 */
#include "widgets/MaskEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr QChar Escape = QLatin1Char('\\');

// Qt's input-mask character for each input character of the classic mask syntax.
char QtKindOf(QChar c)
{
    // The digits swap places: 0 requires a digit and 9 permits one in the classic syntax, while Qt
    // means the reverse. The result 0 marks a character that is no input kind and so stands as a
    // literal.
    switch (c.unicode()) {
    case '0':
        return '9';
    case '9':
        return '0';
    case '#':
        return '#';
    case 'L':
        return 'A';
    case 'l':
        return 'a';
    case 'A':
        return 'N';
    case 'a':
        return 'n';
    case 'C':
        return 'X';
    case 'c':
        return 'x';
    default:
        return 0;
    }
}

bool IsQtMaskSpecial(QChar c)
{
    return QStringView(u"AaNnXx90DdHhBb#><![]{}\\;").contains(c);
}

// The mask fields split at the semicolons that no backslash escapes; the escapes stay in place.
QStringList SplitMaskFields(const QString &mask)
{
    QStringList fields(QString {});
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == Escape && i + 1 < mask.size()) {
            fields.back() += c;
            fields.back() += mask[++i];
        } else if (c == QLatin1Char(';') && fields.size() < 3) {
            // Once the third field has started, semicolons are ordinary text: a;b;c;d gives a, b
            // and c;d.
            fields << QString();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The key that types the character, so that a replaced character is handled like a typed one.
int KeyForChar(QChar c)
{
    switch (c.unicode()) {
    case '\r':
    case '\n':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    case 0x1b:
        return Qt::Key_Escape;
    default:
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            return c.toUpper().unicode();
        return Qt::Key_unknown;
    }
}

} // namespace

TMaskEdit::TMaskEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TMaskEdit::ReportDisplay);
}

void TMaskEdit::SetEditMask(const QString &mask)
{
    FEditMask = mask;
    const QStringList fields = SplitMaskFields(mask);
    // Only a second field of exactly 0 drops the literals from Text(); a missing one keeps them.
    FSaveLiterals = fields.size() < 2 || fields[1] != QLatin1String("0");
    FBlank = fields.size() > 2 && !fields[2].isEmpty() ? fields[2][0] : QLatin1Char('_');

    FPositions.clear();
    const QString &body = fields[0];
    char caseMode = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        TMaskPosition position;
        if (c == QLatin1Char('!')) {
            continue; // trimming of leading blanks: Text() keeps every position
        } else if (c == QLatin1Char('>')) {
            caseMode = '>';
            continue;
        } else if (c == QLatin1Char('<')) {
            // The pair <> ends case conversion; its > is skipped here, or the next round would
            // switch to upper case.
            const bool off = i + 1 < body.size() && body[i + 1] == QLatin1Char('>');
            caseMode = off ? 0 : '<';
            i += off ? 1 : 0;
            continue;
        } else if (c == Escape && i + 1 < body.size()) {
            position.Literal = body[++i];
        } else if (c == QLatin1Char('_')) {
            position.Literal = QLatin1Char(' ');
        } else if (const char kind = QtKindOf(c)) {
            position.Kind = kind;
            position.Case = caseMode;
        } else {
            position.Literal = c;
        }
        FPositions.push_back(position);
    }

    if (FPositions.empty()) {
        setInputMask(QString());
        return;
    }
    QString qtMask;
    char qtCase = 0;
    for (const TMaskPosition &position : FPositions) {
        if (position.Kind == 0) {
            if (IsQtMaskSpecial(position.Literal))
                qtMask += Escape;
            qtMask += position.Literal;
            continue;
        }
        // Qt's mask ends case conversion with !, and a switch is written only where the mode
        // changes: >LL<>0 becomes >AA!9.
        if (position.Case != qtCase) {
            qtMask += QLatin1Char(position.Case ? position.Case : '!');
            qtCase = position.Case;
        }
        qtMask += QLatin1Char(position.Kind);
    }
    // The mask !90:00;1;_ arrives here as 09:99;_ in Qt's syntax.
    setInputMask(qtMask + QLatin1Char(';') + FBlank);
}

QString TMaskEdit::Text() const
{
    if (FPositions.empty())
        return text();
    // Unlike text(), displayText() keeps the blanks, so index i of the shown text belongs to
    // FPositions[i]. With the blank _, a shown 1_:_5 is returned as "1 : 5" when literals are
    // saved and as "1  5" otherwise.
    const QString shown = displayText();
    QString result;
    result.reserve(shown.size());
    for (size_t i = 0; i < FPositions.size(); ++i) {
        const TMaskPosition &position = FPositions[i];
        if (position.Kind == 0) {
            if (FSaveLiterals)
                result += position.Literal;
            continue;
        }
        const QChar c = static_cast<qsizetype>(i) < shown.size() ? shown[i] : FBlank;
        result += c == FBlank ? QLatin1Char(' ') : c;
    }
    return result;
}

void TMaskEdit::SetText(const QString &text)
{
    const QString shown = FPositions.empty() ? text : Fit(text);
    // An unchanged display raises no Change and leaves the caret where it is.
    if (shown == displayText())
        return;
    // An assigned text puts the caret at the start before Change is raised: typing after an
    // assignment begins at the first position, and a Change handler that places the caret has
    // the last word.
    {
        // Holds back the report that setText triggers through textChanged. The flag drops at the
        // end of the block, since ReportDisplay below would otherwise return at once.
        FAssigning = true;
        const auto assigned = qScopeGuard([this] { FAssigning = false; });
        QLineEdit::setText(shown);
    }
    setCursorPosition(0);
    ReportDisplay();
}

void TMaskEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus given by the keyboard or by the program selects the whole text, so that what is
    // typed next replaces it; a click puts the caret where it clicked.
    switch (event->reason()) {
    // Coming back from another window, a popup or a menu resumes earlier editing, so nothing is
    // selected anew.
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}

int TMaskEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TMaskEdit::SetSelStart(int start)
{
    // Qt moves a masked caret off a literal towards the side it came from; coming from the
    // left, it moves on to the next input position, as typing does.
    const int end = static_cast<int>(displayText().size());
    setCursorPosition(0);
    setCursorPosition(std::clamp(start, 0, end));
}

int TMaskEdit::SelLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void TMaskEdit::SetSelLength(int length)
{
    // Setting the start drops any selection, so callers set the start first and the length second.
    const int start = SelStart();
    if (length <= 0)
        SetSelStart(start);
    else
        setSelection(start, length);
}

void TMaskEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    emit KeyDown(key, event->modifiers());
    // A handler swallows the key by setting it to 0; KeyPress is then not raised either.
    if (key == 0) {
        event->accept();
        return;
    }
    // A replaced key loses its text, or the old character would be typed along with the new key.
    QString text = key == event->key() ? event->text() : QString();
    if (text.isEmpty() && (key == Qt::Key_Return || key == Qt::Key_Enter))
        text = QStringLiteral("\r");
    if (!text.isEmpty()) {
        QChar c = text[0];
        emit KeyPress(c);
        if (c.isNull()) {
            event->accept();
            return;
        }
        if (c != text[0]) {
            text = QString(c);
            key = KeyForChar(c);
        }
    }
    if (key == event->key() && text == event->text()) {
        HandleKey(event);
        return;
    }
    QKeyEvent replaced(
        event->type(), key, event->modifiers(), text, event->isAutoRepeat(), event->count());
    HandleKey(&replaced);
    // An ignored key must stay ignored on the original event to travel on to the parent widget.
    event->setAccepted(replaced.isAccepted());
}

bool TMaskEdit::Admits(const TMaskPosition &position, QChar c) const
{
    switch (position.Kind) {
    case '9':
    case '0':
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case '#':
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
            || c == QLatin1Char('-');
    case 'A':
    case 'a':
        return c.isLetter();
    case 'N':
    case 'n':
        return c.isLetterOrNumber();
    case 'X':
    case 'x':
        return c.isPrint() && !c.isSpace();
    default:
        return false;
    }
}

QString TMaskEdit::Fit(const QString &text) const
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(FPositions.size()));
    qsizetype next = 0; // without saved literals the text holds the input characters only
    for (size_t i = 0; i < FPositions.size(); ++i) {
        const TMaskPosition &position = FPositions[i];
        // With saved literals the text is read position by position and its own literals are
        // ignored: for 00:00, 12-34 shows 12:34 and 1a:3 shows 1_:3_. Without them, next runs over
        // input characters alone, so 1234 shows 12:34.
        const qsizetype from = FSaveLiterals ? static_cast<qsizetype>(i) : next;
        if (position.Kind == 0) {
            shown += position.Literal;
            next += FSaveLiterals ? 1 : 0;
            continue;
        }
        ++next;
        QChar c = from < text.size() ? text[from] : QChar();
        if (c.isNull() || !Admits(position, c)) {
            shown += FBlank;
            continue;
        }
        if (position.Case == '>')
            c = c.toUpper();
        else if (position.Case == '<')
            c = c.toLower();
        shown += c;
    }
    return shown;
}

void TMaskEdit::ReportDisplay()
{
    if (FAssigning)
        return;
    const QString shown = displayText();
    if (shown == FShown)
        return;
    // Both are updated before the signal: a Change handler may call SetText, and the nested report
    // must compare with this display, while HandleKey learns from the count that Change was
    // raised.
    FShown = shown;
    ++FChanges;
    emit Change();
}

void TMaskEdit::HandleKey(QKeyEvent *event)
{
    const QString before = displayText();
    const bool selected = hasSelectedText();
    qsizetype at = selected ? selectionStart() : cursorPosition();
    // The count tells more than the text: a Change handler may restore the old display, and Change
    // must not then be raised a second time.
    const quint64 changes = FChanges;

    QLineEdit::keyPressEvent(event);

    // A character typed over the same character changes nothing visible, yet it is an edit.
    const QString typed = event->text();
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (FChanges != changes || FPositions.empty() || isReadOnly() || typed.size() != 1
        || !typed[0].isPrint() || (event->modifiers() & commands) || displayText() != before)
        return;
    // The character goes to the next input position: in 12:34 with the caret at 2, typing 3 lands
    // at index 3, where a 3 already stands, and still raises Change. A character the position
    // rejects raises nothing.
    while (at < static_cast<qsizetype>(FPositions.size()) && FPositions[at].Kind == 0)
        ++at;
    if (at < static_cast<qsizetype>(FPositions.size()) && Admits(FPositions[at], typed[0])) {
        ++FChanges;
        emit Change();
    }
}
