/*
 * Checks when a page control reports Show for a page and Change for itself. A fixture builds a
 * real window with nested page controls and writes both signals to one trace, so a test compares
 * their order as well as their number. The table runs one user or program action per case.
 * Separate tests cover minimising, hiding, an exception thrown in a Show handler, and the Resize
 * signal of a single sheet.
 */
#include "widgets/PageControl.h"
#include "widgets/Dialogs.h"
#include "widgets/TabSheet.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TTrace = std::vector<std::string>;

//! A shown window with pages A, B and C; page B holds a page control of its own (B1, B2, with
//! B2 current). Every Show and Change is written to the trace.
class PageControlFixture
{
public:
    PageControlFixture()
    {
        auto *layout = new QVBoxLayout(&FWindow);
        Pages = new TPageControl(&FWindow);
        layout->addWidget(Pages);
        A = AddSheet(*Pages, "A");
        B = AddSheet(*Pages, "B");
        C = AddSheet(*Pages, "C");
        ButtonOnA = new QPushButton("a", A);
        // B needs its layout before the inner control is added, as B->layout() is null until one
        // is set.
        new QVBoxLayout(B);
        Inner = new TPageControl(B);
        B->layout()->addWidget(Inner);
        AddSheet(*Inner, "B1");
        ButtonOnB2 = new QPushButton("b2", AddSheet(*Inner, "B2"));
        // Done before RecordChange, so this selection cannot reach the trace as an InnerChange.
        Inner->SetActivePageIndex(1);
        RecordChange(Pages, "Change");
        RecordChange(Inner, "InnerChange");
        FWindow.resize(400, 300);
        FWindow.show();
        FWindow.activateWindow();
        // Qt gives keyboard focus only within the active window, and the key cases send their keys
        // to the focused widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        // Key cases start from a control inside page A, not from the tab row.
        ButtonOnA->setFocus();
        // Drops the Show entries made while the window was built and first shown, so each test
        // starts with an empty trace.
        Trace.clear();
    }

    TTabSheet *AddSheet(TPageControl &control, const std::string &name)
    {
        auto *sheet = new TTabSheet(&control);
        control.addTab(sheet, QString::fromStdString(name));
        // Connected after addTab, with the name copied into the lambda, as the parameter is gone
        // by the time Show comes.
        QObject::connect(sheet, &TTabSheet::Show, [this, name] { OnShow(name); });
        return sheet;
    }

    void RecordChange(TPageControl *control, const std::string &entry)
    {
        QObject::connect(control, &TPageControl::Change, [this, entry] { Trace.push_back(entry); });
    }

    void OnShow(const std::string &name)
    {
        // Written before the hook runs, so the entry stays even when the hook throws, and a page
        // change made by the hook is traced after it.
        Trace.push_back("Show " + name);
        if (ShowHook)
            ShowHook(name);
    }

    // Clicks the middle of a tab of the outer control, which makes the change a user's change;
    // SetActivePageIndex is the program's way.
    void ClickTab(int index)
    {
        QTest::mouseClick(
            Pages->tabBar(), Qt::LeftButton, {}, Pages->tabBar()->tabRect(index).center());
    }

    QWidget FWindow;
    // The page controls, sheets and buttons are children of FWindow or of widgets in it, so Qt
    // deletes them with the window.
    TPageControl *Pages;
    TPageControl *Inner;
    TTabSheet *A, *B, *C;
    QPushButton *ButtonOnA;
    QPushButton *ButtonOnB2;
    TTrace Trace;
    std::function<void(const std::string &)> ShowHook;
};

//! Where the user's key press goes.
QWidget *FocusWidget()
{
    // QTest sends a key event for a null widget to the widget that has the focus.
    return nullptr;
}

struct PageChangeCase
{
    const char *Name;
    std::function<void(PageControlFixture &)> Act;
    TTrace Expected;
};

void PrintTo(const PageChangeCase &c, std::ostream *os)
{
    *os << c.Name;
}

class PageChangeTest : public testing::TestWithParam<PageChangeCase>
{ };

TEST_P(PageChangeTest, ShowThenChangeOnlyForTheUser)
{
    PageControlFixture f;
    GetParam().Act(f);
    EXPECT_EQ(f.Trace, GetParam().Expected);
}

const PageChangeCase PageChangeCases[] = {
    { "ClickOnTab", [](PageControlFixture &f) { f.ClickTab(2); }, { "Show C", "Change" } },
    { "ClickOnCurrentTab", [](PageControlFixture &f) { f.ClickTab(0); }, {} },
    { "RightArrowOnTabRow",
        [](PageControlFixture &f) { QTest::keyClick(f.Pages->tabBar(), Qt::Key_Right); },
        // the nested control's page comes into view with its page, before the outer page
        { "Show B2", "Show B", "Change" } },
    { "CtrlTabFromControlOnPage",
        [](PageControlFixture &) {
            // The focus is on the button on page A, so the key has to get from there to the page
            // control around it.
            QTest::keyClick(FocusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        },
        { "Show B2", "Show B", "Change" } },
    { "CtrlShiftTabWrapsToLastPage",
        [](PageControlFixture &) {
            QTest::keyClick(
                FocusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        },
        { "Show C", "Change" } },
    { "CtrlTabInNestedPageTurnsOuterPages",
        [](PageControlFixture &f) {
            // Brings B2's button into view so that it can take the focus; the trace is then
            // cleared of this program change. Ctrl+Tab from there must turn the outer control from
            // B to C and leave the inner one on B2.
            f.Pages->SetActivePageIndex(1);
            f.ButtonOnB2->setFocus();
            f.Trace.clear();
            QTest::keyClick(FocusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        },
        { "Show C", "Change" } },
    { "ProgramSelectsPage", [](PageControlFixture &f) { f.Pages->SetActivePageIndex(2); },
        { "Show C" } },
    { "ProgramSelectsCurrentPage", [](PageControlFixture &f) { f.Pages->SetActivePageIndex(0); },
        {} },
    { "ProgramIndexOutOfRangeIgnored",
        [](PageControlFixture &f) {
            // The valid indexes are 0 to 2, so 3 is the first one past the end and -1 the first
            // one below.
            f.Pages->SetActivePageIndex(3);
            f.Pages->SetActivePageIndex(-1);
            EXPECT_EQ(f.Pages->ActivePageIndex(), 0);
        },
        {} },
    { "ProgramSelectsNestedPageWhileHidden",
        [](PageControlFixture &f) { f.Inner->SetActivePageIndex(0); }, {} },
    { "UserGoesToNestedControlsPage",
        [](PageControlFixture &f) {
            // The first click shows the outer page B along with B2. Only then is the inner tab row
            // in view, and the second click brings Show B1 and the inner control's own Change.
            f.ClickTab(1);
            QTest::mouseClick(
                f.Inner->tabBar(), Qt::LeftButton, {}, f.Inner->tabBar()->tabRect(0).center());
        },
        { "Show B2", "Show B", "Change", "Show B1", "InnerChange" } },
    { "ProgramChangeFromShowOfUsersChange",
        [](PageControlFixture &f) {
            // a program change made while the user's change is being handled stays the program's
            f.ShowHook = [&f](const std::string &name) {
                // Only C's Show turns the page back, so the Show A that follows does not call
                // SetActivePageIndex again.
                if (name == "C")
                    f.Pages->SetActivePageIndex(0);
            };
            // The click leads to C, whose Show handler selects A. Both pages are shown, but there
            // is a single Change, the one for the click.
            f.ClickTab(2);
        },
        { "Show C", "Show A", "Change" } },
};

INSTANTIATE_TEST_SUITE_P(, PageChangeTest, testing::ValuesIn(PageChangeCases),
    [](const testing::TestParamInfo<PageChangeCase> &info) { return info.param.Name; });

//! Counts the window system's show events (restoring a minimised window sends them).
class SpontaneousShowCounter : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt marks an event as spontaneous when it comes from outside the application; a show()
        // call in the program sends one that is not.
        if (event->type() == QEvent::Show && event->spontaneous())
            ++Count;
        // False lets the event go on to the page control, which has to see it as usual.
        return false;
    }
};

TEST(PageControl, ShowFollowsComingIntoViewNotMinimiseAndRestore)
{
    PageControlFixture f;
    f.Pages->SetActivePageIndex(2);
    SpontaneousShowCounter restores;
    f.Pages->installEventFilter(&restores);
    f.FWindow.setWindowState(Qt::WindowMinimized);
    f.FWindow.setWindowState(Qt::WindowNoState);
    // Without a show event from the window system, the trace check below would pass without
    // testing anything.
    ASSERT_GE(restores.Count, 1) << "the restore did not reach the page control";
    EXPECT_EQ(f.Trace, TTrace({ "Show C" }));

    f.FWindow.hide();
    f.Pages->SetActivePageIndex(1);
    EXPECT_EQ(f.Trace, TTrace({ "Show C" })) << "a hidden page shows nothing";
    // Page B was selected while the window was hidden, so its Show is due now, with the nested
    // page ahead of it.
    f.FWindow.show();
    EXPECT_EQ(f.Trace, TTrace({ "Show C", "Show B2", "Show B" }));
}

TEST(PageControl, ExceptionInShowGoesToErrorBoxAndChangeStillRuns)
{
    std::vector<QString> errors;
    // The handler stands in for the message box and notes its kind and text, so no box opens and
    // waits for the user.
    SetMessageBoxHandler([&errors](const QString &kind, const QString &, const QString &text) {
        errors.push_back(kind + ": " + text);
    });
    PageControlFixture f;
    // The hook throws after OnShow has written its entry, which is why "Show C" is still expected
    // in the trace.
    f.ShowHook = [](const std::string &name) {
        if (name == "C")
            throw std::runtime_error("Cannot create file");
    };
    f.ClickTab(2);
    // The handler refers to the local list, so it is taken out before that list goes out of scope.
    SetMessageBoxHandler(nullptr);

    EXPECT_EQ(errors, std::vector<QString>({ "error: Cannot create file" }));
    EXPECT_EQ(f.Trace, TTrace({ "Show C", "Change" }));
    EXPECT_EQ(f.Pages->ActivePageIndex(), 2);
}

TEST(TabSheet, ResizeFollowsSizeChanges)
{
    TTabSheet sheet;
    int resizes = 0;
    QObject::connect(&sheet, &TTabSheet::Resize, [&resizes] { ++resizes; });
    sheet.resize(200, 100);
    sheet.show();
    const int afterShow = resizes;
    // Qt holds back the resize event of a hidden widget until it is shown, and showing may bring
    // more than one. The test therefore asks for at least one here and counts exactly from then
    // on.
    EXPECT_GE(afterShow, 1);
    sheet.resize(300, 100);
    EXPECT_EQ(resizes, afterShow + 1);
}

} // namespace
