#include "widgets/PageControl.h"

#include "widgets/Application.h"
#include "widgets/TabSheet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTabBar>

// Marks the page changes made while it lives; the innermost scope wins, so a program change
// made from a nested event loop inside a user's click still counts as the program's.
class TPageControl::TChangeSourceScope
{
public:
    TChangeSourceScope(TPageControl &control, TChangeSource source)
        : FControl(control), FSaved(control.FChangeSource)
    {
        FControl.FChangeSource = source;
    }
    ~TChangeSourceScope() { FControl.FChangeSource = FSaved; }
    TChangeSourceScope(const TChangeSourceScope &) = delete;
    TChangeSourceScope &operator=(const TChangeSourceScope &) = delete;

private:
    TPageControl &FControl;
    TChangeSource FSaved;
};

//! The tab row: a page change made while it handles the user's input is the user's.
class TPageTabBar : public QTabBar
{
public:
    explicit TPageTabBar(TPageControl &owner) : QTabBar(&owner), FOwner(owner) { }

protected:
    bool event(QEvent *event) override
    {
        if (!IsUserInput(event->type()))
            return QTabBar::event(event);
        const TPageControl::TChangeSourceScope scope(FOwner, TPageControl::TChangeSource::User);
        return QTabBar::event(event);
    }

private:
    static bool IsUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }

    TPageControl &FOwner;
};

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new TPageTabBar(*this));
    ConnectGuarded(this, &QTabWidget::currentChanged, this, &TPageControl::CurrentPageChanged);
}

int TPageControl::ActivePageIndex() const
{
    return currentIndex();
}

void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    const TChangeSourceScope scope(*this, TChangeSource::Program);
    setCurrentIndex(index);
}

void TPageControl::showEvent(QShowEvent *event)
{
    QTabWidget::showEvent(event);
    if (!event->spontaneous())
        ShowPage(currentIndex());
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab come up from the focused control on a page; they turn the pages
    // of the outermost page control around it.
    const bool pageKey = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && event->modifiers().testFlag(Qt::ControlModifier);
    if (pageKey && HasOuterPageControl()) {
        event->ignore();
        return;
    }
    const TChangeSourceScope scope(*this, TChangeSource::User);
    QTabWidget::keyPressEvent(event);
}

bool TPageControl::HasOuterPageControl() const
{
    for (const QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const TPageControl *>(w))
            return true;
    }
    return false;
}

void TPageControl::CurrentPageChanged(int index)
{
    const bool byUser = FChangeSource == TChangeSource::User;
    if (isVisible())
        ShowPage(index);
    if (byUser)
        emit Change();
}

void TPageControl::ShowPage(int index)
{
    auto *sheet = qobject_cast<TTabSheet *>(widget(index));
    if (!sheet)
        return;
    // Also reached from showEvent, which is not a slot; the page change goes on after an error.
    RunGuarded([sheet] { emit sheet->Show(); });
}
