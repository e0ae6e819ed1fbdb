/*
 * Sends key, show and close events to the execution window and checks the bytes it writes into a
 * pipe. The fixture gives the window the write end and keeps the read end, set to non-blocking.
 * Tests act through PressKey, QTest or a direct handler call, then drain the pipe with Written(),
 * so each comparison covers only the bytes sent since the previous drain. Space arrives as byte 0
 * and Esc as byte 255.
 */
#include "trial/ExecutionForm.h"

#include "widgets/Image.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>
#include <vector>

// Readable rectangles in failure messages.
void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

using Bytes = std::vector<uint8_t>;

class ExecutionFormTest : public testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs with a null
    // FForm; TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(CreatePipe(FRead, FWrite));
        // The test reads what has been written so far without blocking.
        ASSERT_EQ(fcntl(FRead, F_SETFL, fcntl(FRead, F_GETFL) | O_NONBLOCK), 0);
        FOwner = std::make_unique<QWidget>();
        FForm = new TExecution(FOwner.get(), FWrite);
    }

    void TearDown() override
    {
        // Destroys the window with its owner before the pipe ends close, so the window never
        // outlives the handle it writes to. A test that has already reset the owner makes this a
        // no-op.
        FOwner.reset();
        CloseHandle(FRead);
        CloseHandle(FWrite);
    }

    // The fixture keeps the write end open, so read on an empty pipe returns -1 with EAGAIN
    // instead of 0 for end of file. Any other errno means that the loop ended on a real error.
    Bytes Written()
    {
        Bytes bytes;
        uint8_t byte = 0;
        while (read(FRead, &byte, 1) == 1) {
            bytes.push_back(byte);
        }
        EXPECT_EQ(errno, EAGAIN);
        return bytes;
    }

    //! Delivers a key-down to the window as the event loop would; true when the window consumed it.
    bool PressKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        // Delivery is synchronous, so the result is ready on return. Qt stops passing an ignored
        // key on once it reaches a window, so FOwner cannot accept it in the form's place.
        QApplication::sendEvent(FForm, &event);
        return event.isAccepted();
    }

    THandle FRead = InvalidHandle;
    THandle FWrite = InvalidHandle;
    std::unique_ptr<QWidget> FOwner;
    TExecution *FForm = nullptr; // owned by FOwner
};

TEST_F(ExecutionFormTest, IsAHiddenBorderlessWindowOwnedByItsOwner)
{
    EXPECT_TRUE(FForm->isWindow());
    EXPECT_TRUE(FForm->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(FForm->windowTitle(), "Execution");
    EXPECT_FALSE(FForm->isVisible());
    ASSERT_NE(FForm->Image1(), nullptr);
    EXPECT_EQ(FForm->Image1()->objectName(), "Image1");

    // FForm dangles once the owner is gone; the QPointer clears itself and can still be checked.
    QPointer<TExecution> form(FForm);
    FOwner.reset();
    EXPECT_TRUE(form.isNull());
}

TEST_F(ExecutionFormTest, ShowFullScreenCoversThePrimaryScreenWithTheImage)
{
    // Starts small and off the origin, so that a match with the screen below can only come from
    // ShowFullScreen.
    FForm->setGeometry(10, 20, 200, 100);
    FForm->ShowFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(FForm->geometry(), screen);
    EXPECT_EQ(FForm->Image1()->geometry(), QRect(QPoint(0, 0), screen.size()));

    // The user's key press reaches the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm));
    // With no widget named, QTest picks the target by keyboard focus, hence the wait for
    // activation. The cast selects the widget overload, as a bare nullptr would also fit the
    // QWindow one.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Space);
    EXPECT_EQ(Written(), Bytes { 0 });
}

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Bytes sent;
    // Separate from sent: Alt+F4 is consumed yet sends nothing.
    bool consumed;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExecutionFormKeyTest : public ExecutionFormTest, public testing::WithParamInterface<KeyCase>
{ };

TEST_P(ExecutionFormKeyTest, KeyDownSendsItsByteAndConsumesTheKey)
{
    const KeyCase &c = GetParam();

    EXPECT_EQ(PressKey(c.key, c.modifiers), c.consumed);
    EXPECT_EQ(Written(), c.sent);

    // The handler called directly; a key without a code of its own stands for any other key.
    constexpr quint16 OtherKey = 0x41;
    quint16 code = VirtualKeyOf(c.key);
    // FormKeyDown marks a key as consumed by setting code to None through its reference. A code
    // that was None on entry would therefore look consumed whatever the handler did.
    if (code == VirtualKey::None) {
        code = OtherKey;
    }
    FForm->FormKeyDown(code, c.modifiers);
    EXPECT_EQ(code == VirtualKey::None, c.consumed);
    EXPECT_EQ(Written(), c.sent);
}

const Qt::KeyboardModifiers None = Qt::NoModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers Alt = Qt::AltModifier;

// Modifiers make no difference to Space and Esc, but F4 counts only with Alt alone: adding Ctrl or
// Shift leaves it unconsumed.
INSTANTIATE_TEST_SUITE_P(Keys, ExecutionFormKeyTest,
    testing::Values(KeyCase { "Space", Qt::Key_Space, None, { 0 }, true },
        KeyCase { "ShiftSpace", Qt::Key_Space, Shift, { 0 }, true },
        KeyCase { "CtrlSpace", Qt::Key_Space, Ctrl, { 0 }, true },
        KeyCase { "Esc", Qt::Key_Escape, None, { 255 }, true },
        KeyCase { "ShiftEsc", Qt::Key_Escape, Shift, { 255 }, true },
        KeyCase { "CtrlAltEsc", Qt::Key_Escape, Ctrl | Alt, { 255 }, true },
        KeyCase { "AltF4", Qt::Key_F4, Alt, {}, true },
        KeyCase { "CtrlAltF4", Qt::Key_F4, Ctrl | Alt, {}, false },
        KeyCase { "ShiftAltF4", Qt::Key_F4, Shift | Alt, {}, false },
        KeyCase { "F4", Qt::Key_F4, None, {}, false },
        KeyCase { "AltF5", Qt::Key_F5, Alt, {}, false },
        KeyCase { "Return", Qt::Key_Return, None, {}, false },
        KeyCase { "LetterA", Qt::Key_A, None, {}, false },
        KeyCase { "KeyWithoutCode", Qt::Key_Print, None, {}, false }),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(ExecutionFormTest, HoldingSpaceSendsOneFixationPerRepeat)
{
    EXPECT_TRUE(PressKey(Qt::Key_Space, Qt::NoModifier));
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_TRUE(PressKey(Qt::Key_Space, Qt::NoModifier, true));
    }
    // One press and three auto-repeats make four zero bytes.
    EXPECT_EQ(Written(), (Bytes { 0, 0, 0, 0 }));
}

TEST_F(ExecutionFormTest, ClosingOnlyHidesTheWindow)
{
    QPointer<TExecution> form(FForm);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));

    FForm->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isNull());
    EXPECT_FALSE(FForm->isVisible());

    FForm->show(); // the next run shows it again
    EXPECT_TRUE(FForm->isVisible());
}

TEST_F(ExecutionFormTest, ACloseFromTheWindowSystemLeavesTheRunOnScreen)
{
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));

    QCloseEvent fromWindowManager;
    // Marks the event as coming from outside the application, unlike the one that close() sends. A
    // QCloseEvent starts out accepted, so finding it unaccepted below shows that the handler
    // refused it.
    QSpontaneKeyEvent::setSpontaneous(&fromWindowManager);
    FForm->FormClose(fromWindowManager);

    EXPECT_FALSE(fromWindowManager.isAccepted());
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_TRUE(Written().empty());
}

TEST_F(ExecutionFormTest, AWriteEndWithoutReaderMakesTheKeysDoNothing)
{
    // Writing to a pipe without a reader fails with EPIPE and raises SIGPIPE, which by default
    // ends the process. The keys must still be consumed and the test program must survive.
    CloseHandle(FRead);
    EXPECT_TRUE(PressKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_TRUE(PressKey(Qt::Key_Escape, Qt::NoModifier));
}

} // namespace
