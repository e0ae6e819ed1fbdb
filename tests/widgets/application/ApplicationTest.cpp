#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "widgets/StringGrid.h"

#include "platform/Exceptions.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

//! Headless unless told otherwise; a base, so that it comes before the application is made.
struct THeadless
{
    // The final 0 keeps a platform already set in the environment, so the tests can still be run
    // on a real display.
    THeadless() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
};

//! A TApplication of its own for each test, with the boxes recorded instead of shown.
class ApplicationTest : public testing::Test, private THeadless
{
protected:
    ApplicationTest()
    {
        App.SetTitle("Velnara");
        SetMessageBoxHandler(
            [this](const QString &kind, const QString &caption, const QString &text) {
                Trace.push_back("open " + kind + " " + caption + ": " + text);
                if (OnBox)
                    OnBox(text);
                Trace.push_back("closed " + text);
            });
        // Only a failing test gets here: the loop is ended rather than left hanging.
        QTimer::singleShot(10000, &App, [this] {
            ADD_FAILURE() << "event loop did not end";
            App.quit();
        });
    }
    // The handler captures this, so it has to be removed before the members it uses are gone.
    ~ApplicationTest() override { SetMessageBoxHandler(nullptr); }

    // Nothing runs until an event loop does; the tests rely on calls arriving in the order they
    // were queued.
    static void Later(std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }

    // Argc, Name and Argv must stay declared before App, because Qt's application object goes on
    // using them for as long as it lives.
    int Argc = 1;
    char Name[17] = "test_application";
    char *Argv[2] = { Name, nullptr };
    TApplication App { Argc, Argv };
    std::vector<QString> Trace;
    std::function<void(const QString &)> OnBox;
};

TEST_F(ApplicationTest, TitleIsTheNameAndTheCaptionOfTheBoxes)
{
    EXPECT_EQ(App.Title(), "Velnara");
    EXPECT_EQ(QCoreApplication::applicationName(), "Velnara");
    ShowMessage("com key");
    EXPECT_EQ(Trace.front(), "open message Velnara: com key");
}

TEST_F(ApplicationTest, ExceptionInASlotIsShownAndTheLoopGoesOn)
{
    Later([] { throw EConvertError("'1x' is not a valid integer value"); });
    // An int carries no message, so the box is expected to show a fixed text.
    Later([] { throw 42; });
    Later([this] {
        Trace.push_back("still running");
        App.quit();
    });
    EXPECT_EQ(App.exec(), 0);
    EXPECT_EQ(Trace,
        std::vector<QString>({
            "open error Velnara: '1x' is not a valid integer value",
            "closed '1x' is not a valid integer value",
            "open error Velnara: Unknown exception",
            "closed Unknown exception",
            "still running",
        }));
}

TEST_F(ApplicationTest, ErrorWhileTheErrorBoxIsOpenIsShownAfterIt)
{
    OnBox = [this](const QString &text) {
        if (text == "second") {
            Later([this] { App.quit(); });
            return;
        }
        // the box's own loop runs while it is open; another error arrives there
        QEventLoop boxLoop;
        // Both calls are delivered by boxLoop, so "second" is thrown while the handler for "first"
        // has not yet returned.
        Later([] { throw Exception("second"); });
        Later([&boxLoop] { boxLoop.quit(); });
        boxLoop.exec();
    };
    Later([] { throw Exception("first"); });
    App.exec();
    EXPECT_EQ(Trace,
        std::vector<QString>({
            "open error Velnara: first",
            "closed first",
            "open error Velnara: second",
            "closed second",
        }));
}

//! Handlers of the grid's SelectCell: one refuses the move, one fails.
struct TCellHandlers : QObject
{
    void Refuse(int, int, bool &CanSelect) { CanSelect = false; }
    void Fail(int, int ARow, bool &) { throw EConvertError("row " + std::to_string(ARow)); }
};

TEST_F(ApplicationTest, AGuardedHandlerTakesTheSignalsArgumentsAndKeepsItsErrorToItself)
{
    TStringGrid grid;
    grid.SetRowCount(3);
    TCellHandlers handlers;
    ConnectGuarded(&grid, &TStringGrid::SelectCell, &handlers, &TCellHandlers::Fail);
    ConnectGuarded(&grid, &TStringGrid::SelectCell, &handlers, &TCellHandlers::Refuse);
    EXPECT_NO_THROW(grid.SetRow(2));
    // The handler after the failing one still ran, and its answer reached the grid.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(Trace, std::vector<QString>({ "open error Velnara: row 2", "closed row 2" }));
}

TEST_F(ApplicationTest, HandleExceptionShowsTheCaughtException)
{
    try {
        throw EFCreateError("Cannot create file \"/x.rtf\". Permission denied");
    } catch (...) {
        HandleException();
    }
    EXPECT_EQ(
        Trace.front(), "open error Velnara: Cannot create file \"/x.rtf\". Permission denied");
}

} // namespace
