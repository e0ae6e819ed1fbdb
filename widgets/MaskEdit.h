#pragma once

#include <QLineEdit>

//! A line edit with one of the two time masks of the forms, "99:99:99.999;1;0" or
//! "99:99:99.99;1;0": every '9' an optional digit, the separators kept in the text, '0' the
//! blank character shown in empty positions. Any other mask leaves the edit unmasked.
//!
//! Qt's input masks read '9' as required and drop blanks from text(), so the mask is given to Qt
//! with '0' digits and Text() is built from what the edit shows: full mask length, empty
//! positions as spaces. A typed zero cannot be told from an empty position.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask);

    //! What the edit shows, empty digit positions as spaces.
    QString Text() const;
    //! Fits the text to the mask position by position: a digit in a digit position is kept,
    //! anything else leaves the position empty, and the separators stay. When what the edit
    //! shows changes, puts the caret at the start and then raises Change, before it returns.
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
    bool IsDigitPosition(qsizetype i) const;
    QString Fit(const QString &text) const;
    void ReportDisplay();
    void HandleKey(QKeyEvent *event);

    QString FEditMask;
    QString FLayout; // the mask's first field, as in "99:99:99.999"; empty without a mask
    QString FShown; // what the last Change reported
    quint64 FChanges = 0;
    bool FAssigning = false; // Change waits until SetText has placed the caret
    int FTag = 0;
};
