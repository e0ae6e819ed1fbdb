// The main window as the program starts it, the choice of the fixation source, run control with
// the trial window and the fixation pipe, and the keys that work across the program's windows.
#include "tests/ui/MainFormFixture.h"

#include "platform/Pipe.h"
#include "platform/SerialPorts.h"
#include "trial/ExecutionForm.h"
#include "trial/ExecutionThread.h"
#include "widgets/Image.h"

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the main window's widgets, actions and keys, then reads the state they change: the
// globals Execution, CurrentExecutionThread and FixationTimes, and the recorded message boxes.
// Keys pressed on the trial window become bytes in a pipe that a reader handles later, so a test
// has to pump events or drain the pipe before it checks their effect. MainWindowTest supplies the
// helpers for this; the source cases and the case without a pipe build on it. A run's thread waits
// in its first hand-off until the test lets it go on, which keeps the state after a start
// predictable.
QSize ScreenInDevicePixels()
{
    // Qt gives the geometry in device-independent pixels, while the trial image is made in
    // physical ones. At a ratio of 1.5, a 1280x720 geometry gives 1920x1080.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen->geometry().size() * screen->devicePixelRatio();
}

// Collects the texts in list order, so a single comparison also catches duplicates and a wrong
// order.
QStringList ComboItems(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

// Reads each name as UTF-8, giving lists that compare directly with what ComboItems returns.
QStringList ToQStrings(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list.append(QString::fromStdString(name));
    return list;
}

//! Delivers a key-down as the event loop would; true when a receiver consumed it.
bool PressKey(QWidget &receiver, int key, Qt::KeyboardModifiers modifiers)
{
    // The event lives on this stack frame and sendEvent delivers it before returning, so its
    // accepted flag can still be read afterwards. QTest::keyClick gives no such answer.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&receiver, &event);
    return event.isAccepted();
}

class MainWindowTest : public MainFormFixture
{
protected:
    // Runs before the destructor of the base fixture, so both windows still exist. The trial
    // window goes first because it is a child of the main window.
    ~MainWindowTest() override
    {
        if (Execution)
            Execution->hide();
        MainWindow().hide();
    }

    //! Starts a run as "Начать" does. Without a wake-up hook the new trial thread stays in its
    //! first hand-off until the test runs the hand-offs.
    void StartRun() { Form().BeginExecution->trigger(); }

    //! Shows the main window and a run's trial window, the trial window active.
    void StartRunOnScreen()
    {
        ShowMainWindow();
        StartRun();
        // Keys sent to no particular widget go to the active window, so callers need this wait. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(PumpUntil([] { return QApplication::activeWindow() == Execution; }));
    }

    //! Waits until the reader has handled every byte written so far: the stop goes through the
    //! pipe after them and hides the trial window.
    bool DrainPipe()
    {
        // The window must be visible before the stop is sent. Were it hidden already, the
        // condition below would hold at once and the bytes still in the pipe would go unnoticed.
        Execution->show();
        Execution->SendStop();
        return PumpUntil([] { return !Execution->isVisible(); });
    }
};

TEST_F(MainWindowTest, StartsOnTheSetUpPageWithTheTrialWindowHidden)
{
    EXPECT_EQ(Form().PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(Form().pagesTimer->ActivePageIndex(), 0);
    EXPECT_EQ(Form().sgTimerCalibration->Cells(0, 0), "Системное время");
    EXPECT_EQ(Form().sgTimerCalibration->Cells(1, 0), "Секундомер");
    EXPECT_EQ(Form().sgTimerResults->Cells(0, 0), "Моменты фиксации");
    EXPECT_TRUE(Form().comKeyPort->isHidden());
    EXPECT_TRUE(Form().Execute->isEnabled());
    EXPECT_EQ(MainWindow().SelectedFixationSource(), 0);
    EXPECT_EQ(CurrentExecutionThread, nullptr);

    ASSERT_NE(Execution, nullptr);
    EXPECT_EQ(Execution->objectName(), "Execution");
    // Being a child of the main window ties its lifetime to that window, while isWindow shows it
    // is still a top-level window of its own.
    EXPECT_EQ(Execution->parent(), &MainWindow());
    EXPECT_TRUE(Execution->isWindow());
    EXPECT_TRUE(Execution->isHidden());
}

TEST_F(MainWindowTest, ResetPageControlsShowsTheFirstPageOfEach)
{
    // Both controls are moved off their first page beforehand, so the checks cannot pass on the
    // initial state.
    Form().PageControl1->SetActivePageIndex(2);
    Form().pagesTimer->SetActivePageIndex(2);
    ResetPageControls(MainWindow());
    EXPECT_EQ(Form().PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(Form().pagesTimer->ActivePageIndex(), 0);
}

TEST_F(MainWindowTest, SerialPortSourceListsThePortsWarnsAndDisablesOnlyTheButton)
{
    const QStringList ports = ToQStrings(SerialPortNames());
    // Runs inside SetItemIndex(1), at the moment the message is raised, and so sees the state
    // between the steps of the source change.
    OnBox = [&](const TRecordedBox &) {
        // The source is passed on first, the list is ready before the message, the button is
        // disabled after it.
        EXPECT_EQ(MainWindow().SelectedFixationSource(), 1);
        EXPECT_FALSE(Form().comKeyPort->isHidden());
        EXPECT_EQ(ComboItems(*Form().comKeyPort), ports);
        EXPECT_EQ(Form().comKeyPort->currentIndex(), ports.isEmpty() ? -1 : 0);
        EXPECT_TRUE(Form().Execute->isEnabled());
    };
    // The first round leaves source 1 for source 2, the second for source 0. The second round also
    // selects source 1 again with the port list already filled once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Boxes.clear();
        Form().eventTimeSource->SetItemIndex(1);
        EXPECT_EQ(Boxes,
            std::vector<TRecordedBox>({ { "message", "Velnara", "Режим пока не реализован" } }));
        // Chosen again, the list is built anew rather than added to.
        EXPECT_EQ(ComboItems(*Form().comKeyPort), ports);
        EXPECT_FALSE(Form().Execute->isEnabled());
        // The action stays enabled while its button is not, so a run can still be started through
        // the action with this source.
        EXPECT_TRUE(Form().BeginExecution->isEnabled());

        Form().eventTimeSource->SetItemIndex(round == 0 ? 2 : 0);
        EXPECT_EQ(MainWindow().SelectedFixationSource(), round == 0 ? 2 : 0);
        EXPECT_TRUE(Form().comKeyPort->isHidden());
        EXPECT_TRUE(Form().Execute->isEnabled());
        EXPECT_EQ(Boxes.size(), 1u);
    }
}

TEST(SerialPortNamesTest, SortedAsTextIgnoringCase)
{
    // Comparison goes character by character, not by number: "COM10" comes before "COM2" because
    // '1' sorts before '2'.
    std::vector<std::string> names { "COM2", "ttyS0", "com3", "COM10", "COM1", "ttyUSB0" };
    SortPortNames(names);
    EXPECT_EQ(
        names, std::vector<std::string>({ "COM1", "COM10", "COM2", "com3", "ttyS0", "ttyUSB0" }));
}

TEST_F(MainWindowTest, RunShowsTheTrialWindowWithAScreenSizedImage)
{
    StartRun();
    ASSERT_NE(CurrentExecutionThread, nullptr);
    // The thread cannot have finished yet, since its first hand-off is still waiting for
    // CheckSynchronize.
    EXPECT_FALSE(CurrentExecutionThread->Finished());
    EXPECT_TRUE(Execution->isVisible());
    ASSERT_NE(Execution->Image1()->Picture(), nullptr);
    const TBitmap &picture = *Execution->Image1()->Picture();
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), ScreenInDevicePixels());

    // The thread draws the model's first scene onto the image once the hand-off runs.
    CheckSynchronize();
    EXPECT_TRUE(Execution->isVisible());
}

TEST_F(MainWindowTest, NextRunStopsThePreviousThreadAndStartsANewOne)
{
    StartRun();
    // Kept for its address alone. The second StartRun replaces the thread, so this pointer must
    // not be dereferenced after it.
    TExecutionThread *first = CurrentExecutionThread.get();
    Form().drawMode->SetItemIndex(3);
    StartRun();
    ASSERT_NE(CurrentExecutionThread, nullptr);
    EXPECT_NE(CurrentExecutionThread.get(), first);
    EXPECT_FALSE(CurrentExecutionThread->Finished());
    EXPECT_TRUE(Execution->isVisible());
}

TEST_F(MainWindowTest, ExecuteButtonStartsARun)
{
    // Goes through the button itself, whereas StartRun triggers the action directly.
    QTest::mouseClick(Form().Execute, Qt::LeftButton);
    EXPECT_NE(CurrentExecutionThread, nullptr);
}

TEST_F(MainWindowTest, EscStopsTheRunAndASecondEscOnlyHidesAgain)
{
    StartRun();
    QTest::keyClick(Execution, Qt::Key_Escape);
    QTest::keyClick(Execution, Qt::Key_Escape, Qt::ShiftModifier);
    // The Space goes through the pipe behind both stops: its stamp means both have run.
    QTest::keyClick(Execution, Qt::Key_Space);
    // Source 0 is selected from the start, so the Space is recorded. One stamp therefore proves
    // that the reader has passed both stops.
    ASSERT_TRUE(PumpUntil([] { return FixationTimes->Count() == 1; }));
    ASSERT_NE(CurrentExecutionThread, nullptr);
    EXPECT_TRUE(CurrentExecutionThread->Finished());
    EXPECT_FALSE(Execution->isVisible());

    // A stop for a thread that has ended waits for nothing.
    Execution->show();
    // The thread has already finished, yet the stop must still hide the window that was shown
    // again.
    QTest::keyClick(Execution, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !Execution->isVisible(); }));

    // The next run starts from the ended thread.
    StartRun();
    EXPECT_FALSE(CurrentExecutionThread->Finished());
    EXPECT_TRUE(Execution->isVisible());
}

TEST_F(MainWindowTest, AltF4LeavesTheRunOnScreen)
{
    StartRun();
    // Accepted means the window consumed the combination itself. The run and its window must be
    // untouched afterwards.
    EXPECT_TRUE(PressKey(*Execution, Qt::Key_F4, Qt::AltModifier));
    EXPECT_TRUE(Execution->isVisible());
    EXPECT_FALSE(CurrentExecutionThread->Finished());
}

// One key or byte sent under one fixation source, with the expected outcome.
struct FixationCase
{
    // Also becomes the name of the generated test, so it has to be unique and made of letters,
    // digits or underscores.
    const char *Name;
    // Item index in eventTimeSource.
    int Source;
    int Byte; //!< -1: the Space key on the trial window
    bool Recorded;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FixationCase &c, std::ostream *os)
{
    *os << c.Name;
}

// MainWindowTest already brings in testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class FixationSourceTest : public MainWindowTest, public testing::WithParamInterface<FixationCase>
{ };

TEST_P(FixationSourceTest, ByteIsStampedOnlyForTheSelectedSource)
{
    Form().eventTimeSource->SetItemIndex(GetParam().Source);
    // No run is started: the trial window and the pipe are enough to produce a stamp.
    Execution->show();
    if (GetParam().Byte < 0)
        QTest::keyClick(Execution, Qt::Key_Space);
    else
        Execution->SendByte(static_cast<uint8_t>(GetParam().Byte));
    // Without this wait a count of 0 would prove nothing, because the byte might still be in the
    // pipe.
    ASSERT_TRUE(DrainPipe());

    if (GetParam().Recorded) {
        ASSERT_EQ(FixationTimes->Count(), 1);
        // Exact equality works because the fixture's clock does not move between the key and this
        // check.
        EXPECT_EQ(FixationTimes->Item(0), Clock.Now());
    } else {
        EXPECT_EQ(FixationTimes->Count(), 0);
    }
}

// Byte 1 counts with source 1 and is ignored with source 0; the Space counts with source 0 alone.
// Byte 7 leaves no stamp.
INSTANTIATE_TEST_SUITE_P(, FixationSourceTest,
    testing::Values(FixationCase { "SpaceWithKeyboard", 0, -1, true },
        FixationCase { "SpaceWithSerialPort", 1, -1, false },
        FixationCase { "SpaceWithStopwatch", 2, -1, false },
        FixationCase { "ButtonByteWithSerialPort", 1, 1, true },
        FixationCase { "ButtonByteWithKeyboard", 0, 1, false },
        FixationCase { "UnusedByte", 0, 7, false }),
    [](const testing::TestParamInfo<FixationCase> &info) { return info.param.Name; });

TEST_F(MainWindowTest, FixationsAndStopsAreHandledInTheOrderOfTheKeys)
{
    StartRun();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Execution, Qt::Key_Space);
    QTest::keyClick(Execution, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !Execution->isVisible(); }));
    // The window hides when the stop is handled, so all three earlier stamps must be there by now.
    // A stop that overtook them would show a lower count.
    EXPECT_EQ(FixationTimes->Count(), 3);
    EXPECT_TRUE(CurrentExecutionThread->Finished());
}

TEST_F(MainWindowTest, EnterPressesTheDefaultButtonOfTheSetUpPage)
{
    ShowMainWindow();
    ASSERT_TRUE(PumpUntil([this] { return QApplication::activeWindow() == &MainWindow(); }));
    // The focus is on another control, so Enter has to find the button as the page's default and
    // not as the focused widget.
    Form().drawMode->setFocus();

    // Selecting source 1 disables the button, and a disabled default button must not react to
    // Enter.
    Form().eventTimeSource->SetItemIndex(1);
    QTest::keyClick(&MainWindow(), Qt::Key_Return);
    EXPECT_EQ(CurrentExecutionThread, nullptr) << "the button is disabled";

    Form().eventTimeSource->SetItemIndex(0);
    QTest::keyClick(&MainWindow(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(CurrentExecutionThread, nullptr) << "Enter with a modifier";

    Form().drawMode->setFocus();
    // The keypad's Enter carries KeypadModifier. That flag tells where the key sits and must not
    // count as a modifier such as Shift.
    QTest::keyClick(Form().drawMode, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_NE(CurrentExecutionThread, nullptr);
}

TEST_F(MainWindowTest, EnterOnAnotherPageLeavesTheRunAlone)
{
    ShowMainWindow();
    Form().PageControl1->SetActivePageIndex(1);
    // The default button belongs to page 0; Return in the log on page 1 must not reach it.
    QTest::keyClick(Form().Log, Qt::Key_Return);
    EXPECT_EQ(CurrentExecutionThread, nullptr);
}

TEST_F(MainWindowTest, ActionShortcutsWorkFromTheTrialWindow)
{
    StartRunOnScreen();
    // Created after the first run has started, so that start is not counted.
    const QSignalSpy runs(Form().BeginExecution, &QAction::triggered);
    const QSignalSpy saves(Form().ProtocolSave, &QAction::triggered);
    TExecutionThread *first = CurrentExecutionThread.get();

    // With a null widget QTest sends the key to whatever holds the keyboard focus, here the trial
    // window.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_F9);
    EXPECT_EQ(runs.count(), 1);
    EXPECT_NE(CurrentExecutionThread.get(), first);
    EXPECT_TRUE(Execution->isVisible());

    // The dialog opens over the trial window and gives the keyboard back to it.
    const QWidget *owner = nullptr;
    // Set up before the key is sent: the dialog runs its own event loop inside the click, which
    // returns once this callback has closed it.
    WhenModalOpens([&owner](QWidget &dialog) {
        owner = dialog.parentWidget();
        dialog.close();
    });
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(owner, Execution);
    // The dialog belonged to the trial window while it was open; afterwards its parent must be the
    // main window again.
    EXPECT_EQ(MainWindow().SaveDialog1->parentWidget(), &MainWindow());
}

TEST_F(MainWindowTest, ActionShortcutsDoNothingWhileAModalWindowIsOpen)
{
    StartRunOnScreen();
    for (const Qt::WindowModality modality : { Qt::ApplicationModal, Qt::WindowModal }) {
        SCOPED_TRACE(modality);
        // New spies in each round, so the counts for the second modality start at 0.
        const QSignalSpy runs(Form().BeginExecution, &QAction::triggered);
        const QSignalSpy saves(Form().ProtocolSave, &QAction::triggered);
        QDialog modal(&MainWindow());
        modal.setWindowModality(modality);
        // Blocking starts when it is shown, whether or not the window system activates it.
        modal.show();

        // Tries both the dialog and the trial window behind it, since a shortcut could get through
        // from either.
        for (QWidget *receiver :
            { static_cast<QWidget *>(&modal), static_cast<QWidget *>(Execution) }) {
            QTest::keyClick(receiver, Qt::Key_F9);
            QTest::keyClick(receiver, Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_EQ(runs.count(), 0);
        EXPECT_EQ(saves.count(), 0);

        modal.close();
        Execution->activateWindow();
        ASSERT_TRUE(PumpUntil([] { return QApplication::activeWindow() == Execution; }));
        // The same key works again once the dialog is closed, so the zero counts above come from
        // the dialog and not from a dead shortcut.
        QTest::keyClick(Execution, Qt::Key_F9);
        EXPECT_EQ(runs.count(), 1);
    }
}

TEST_F(MainWindowTest, EditActionsForwardToTheFocusedEditControl)
{
    ShowMainWindow();
    ASSERT_TRUE(PumpUntil([this] { return QApplication::activeWindow() == &MainWindow(); }));
    // The page has to be current before its log can take the focus.
    Form().PageControl1->SetActivePageIndex(1);
    Form().Log->AppendLine("line one");
    Form().Log->setFocus();
    ASSERT_TRUE(PumpUntil([this] { return QApplication::focusWidget() == Form().Log; }));
    ASSERT_TRUE(Form().EditCut->isEnabled());

    // AppendLine ends the line with a line break, so select-all and cut move "line one\n" to the
    // clipboard, break included.
    Form().EditSelectAll->trigger();
    Form().EditCut->trigger();
    EXPECT_EQ(Form().Log->toPlainText(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "line one\n");
    Form().EditUndo->trigger();
    EXPECT_EQ(Form().Log->toPlainText(), "line one\n");

    // The keys stay with the control.
    QTest::keyClick(Form().Log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form().Log, Qt::Key_Delete);
    EXPECT_EQ(Form().Log->toPlainText(), "");

    // EditCut was enabled while the log had the focus; a button cannot be edited, so all six
    // actions must switch off.
    Form().Button1->setFocus();
    ASSERT_TRUE(PumpUntil([this] { return QApplication::focusWidget() == Form().Button1; }));
    for (QAction *action : { Form().EditCut, Form().EditCopy, Form().EditPaste,
             Form().EditSelectAll, Form().EditUndo, Form().EditDelete })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

//! A main window made while the system gives no pipe.
struct TNoPipe
{
    // Holds the simulated failure for as long as this object lives; EMFILE is the system error for
    // too many open files.
    TCreatePipeFailure Failure { EMFILE };
};

// Bases are constructed in the order listed, so the failure is in force before MainWindowTest
// creates the main window. Swapping the two would let the pipe be made.
class NoPipeTest : private TNoPipe, public MainWindowTest
{ };

TEST_F(NoPipeTest, TheReasonIsShownAndNoRunStarts)
{
    const TRecordedBox noPipe { "error", "Velnara",
        "Cannot create the fixation pipe. Too many open files" };
    // This box appeared while the fixture was being constructed, before any run was requested.
    EXPECT_EQ(Boxes, std::vector<TRecordedBox>({ noPipe }));

    ShowActiveMainWindow();
    Form().Execute->click();
    QTest::keyClick(&MainWindow(), Qt::Key_F9);
    // The button and F9 each repeat the message, which makes three boxes in all.
    EXPECT_EQ(Boxes, std::vector<TRecordedBox>({ noPipe, noPipe, noPipe }));
    EXPECT_FALSE(Execution->isVisible());
    EXPECT_EQ(CurrentExecutionThread, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &MainWindow());
}

TEST_F(MainWindowTest, ClosingTheMainWindowDuringARunEndsTheLoop)
{
    StartRunOnScreen();
    ASSERT_TRUE(Execution->isVisible());
    // Turns a loop that fails to end into a failed test after 5 seconds instead of a hang; exit
    // code 1 also fails the check on exec.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] {
        ADD_FAILURE() << "the loop is still running";
        QCoreApplication::exit(1);
    });
    watchdog.start(5000);
    // Posted so that the close happens inside exec. Closing earlier would come before there is a
    // loop to end.
    QTimer::singleShot(0, &MainWindow(), [this] { MainWindow().close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
