#pragma once

#include <QTabWidget>

//! A tab widget whose pages (TTabSheet) get Show when they come into view, and which raises
//! Change only when the user picks another page.
//!
//! When the user changes the page (click or wheel on the tab row, arrow keys there, Ctrl+Tab,
//! Ctrl+Shift+Tab), the new page's Show runs first, then Change; SetActivePageIndex runs the new
//! page's Show only. Ctrl+Tab turns the pages of the outermost page control around the focus.
//!
//! Show is emitted here, not from the page's own show events: when the current page changes
//! while the control is visible, and when the control itself becomes visible with that page
//! current (the window is shown, or the page that holds this control comes into view; the
//! inner control's page then gets its Show before the outer page). Restoring a minimised window
//! brings nothing new into view and emits nothing. An exception thrown by a Show handler goes
//! to the error box (RunGuarded) and the page change goes on, Change included.
//! Program changes go through SetActivePageIndex: a setCurrentIndex call made while the user's
//! input is handled would count as the user's.
class TPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr);

    int ActivePageIndex() const;
    //! Selects a page as the program does: no Change. An index out of range is ignored.
    void SetActivePageIndex(int index);

signals:
    void Change();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TPageTabBar;
    enum class TChangeSource { Program, User };
    class TChangeSourceScope;

    bool HasOuterPageControl() const;
    void CurrentPageChanged(int index);
    void ShowPage(int index);

    TChangeSource FChangeSource = TChangeSource::Program;
};
