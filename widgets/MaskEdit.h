#pragma once

#include <QLineEdit>

#include <vector>

//! A line edit driven by an edit mask in the classic three-field form "mask;save;blank", as in
//! "99:99:99.999;1;0": '9' an optional digit, '0' a required digit, 'L'/'l' a letter, 'A'/'a' a
//! letter or digit, 'C'/'c' any character, '#' a digit or sign (upper case: required), '>' '<'
//! and "<>" case conversion, '\' a literal next character, ':' and '/' separators; any other
//! character stands for itself. The second field '0' leaves the literals out of Text(); the third
//! is the blank character shown in empty positions.
//!
//! Qt's input masks read '9' as required and drop blanks from text(), so the mask is translated
//! and Text() is built from what the edit shows: full mask length, empty positions as spaces.
//! With '0' as the blank character a typed zero cannot be told from an empty position.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask);

    //! What the edit shows, empty positions as spaces (literals included when the mask saves
    //! them).
    QString Text() const;
    //! Fits the text to the mask position by position: a character that the position admits is
    //! kept, any other leaves the position empty. When what the edit shows changes, puts the
    //! caret at the start and then raises Change, before it returns.
    void SetText(const QString &text);

    //! The start of the selection, or the caret when nothing is selected.
    int SelStart() const;
    //! Puts the caret there, selecting nothing; a literal position moves it on to the next
    //! position that takes input.
    void SetSelStart(int start);
    int SelLength() const;
    //! Selects that many characters from SelStart().
    void SetSelLength(int length);

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

signals:
    //! Every change of what the edit shows, by the user or by SetText; also a digit typed over
    //! the same digit, which is an edit although nothing looks different.
    void Change();
    //! Before the edit handles a key. Key is the Qt key code (Qt::Key values do not fit in 16
    //! bits); setting it to 0 consumes the key, setting another code has that key handled.
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    //! For a key that brings a character (Enter brings '\r'), after KeyDown when that left the
    //! key alone. Setting Key to QChar() consumes it; another character is typed instead.
    void KeyPress(QChar &Key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct TMaskPosition
    {
        QChar Literal; // the character of a literal position
        char Kind = 0; // the Qt mask character of an input position, 0 for a literal
        char Case = 0; // '>' upper, '<' lower, 0 as typed
    };

    bool Admits(const TMaskPosition &position, QChar c) const;
    QString Fit(const QString &text) const;
    void ReportDisplay();
    void HandleKey(QKeyEvent *event);

    QString FEditMask;
    std::vector<TMaskPosition> FPositions; // empty without a mask
    bool FSaveLiterals = true;
    QChar FBlank = QLatin1Char('_');
    QString FShown; // what the last Change reported
    quint64 FChanges = 0;
    bool FAssigning = false; // Change waits until SetText has placed the caret
    int FTag = 0;
};
