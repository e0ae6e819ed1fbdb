#include "widgets/MaskEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace {

// The masks of the forms. Each saves its separators and shows '0' in an empty position.
constexpr std::array<QStringView, 2> TimeMasks = { u"99:99:99.999;1;0", u"99:99:99.99;1;0" };
constexpr QChar DigitMark = u'9';
constexpr QChar Blank = u'0';

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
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
    const bool known = std::find(TimeMasks.begin(), TimeMasks.end(), mask) != TimeMasks.end();
    FLayout = known ? mask.section(u';', 0, 0) : QString();
    // Qt's '0' is the optional digit; its blank character follows the semicolon.
    setInputMask(known ? QString(FLayout).replace(DigitMark, u'0') + u';' + Blank : QString());
}

QString TMaskEdit::Text() const
{
    QString result = displayText();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (IsDigitPosition(i) && result[i] == Blank)
            result[i] = u' ';
    }
    return result;
}

void TMaskEdit::SetText(const QString &text)
{
    const QString shown = FLayout.isEmpty() ? text : Fit(text);
    if (shown == displayText())
        return;
    // An assigned text puts the caret at the start before Change is raised: typing after an
    // assignment begins at the first position, and a Change handler that places the caret has
    // the last word.
    {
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

bool TMaskEdit::IsDigitPosition(qsizetype i) const
{
    return i < FLayout.size() && FLayout[i] == DigitMark;
}

QString TMaskEdit::Fit(const QString &text) const
{
    QString shown = FLayout;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (IsDigitPosition(i))
            shown[i] = i < text.size() && IsDigit(text[i]) ? text[i] : Blank;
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
    const quint64 changes = FChanges;

    QLineEdit::keyPressEvent(event);

    // A character typed over the same character changes nothing visible, yet it is an edit.
    const QString typed = event->text();
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (FChanges != changes || FLayout.isEmpty() || isReadOnly() || typed.size() != 1
        || !typed[0].isPrint() || (event->modifiers() & commands) || displayText() != before)
        return;
    while (at < FLayout.size() && !IsDigitPosition(at))
        ++at;
    if (at < FLayout.size() && IsDigit(typed[0])) {
        ++FChanges;
        emit Change();
    }
}
