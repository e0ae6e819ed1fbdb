// The clock window: its clock text, its keys and its end.
#include "ui/SampleTimer.h"

#include "ui_WSampleTimer.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks the clock window on its own, without the main window. The fixture puts a virtual clock in
// place of the real one, so the text written by a tick can be compared exactly; the remaining
// tests send key events and close the window to see when it is destroyed. The order of the members
// matters: the override is in place before the window is constructed and is removed only after the
// window is destroyed.
class ClockWindowTest : public testing::Test
{
protected:
    QString Shown() const { return Clock.Form().Label1->text(); }

    TVirtualClock VirtualClock { EncodeDateTime(2024, 12, 31, 23, 59, 59, 995) };
    TClockOverride ClockOverride { VirtualClock };
    TWSampleTimer Clock;
};

TEST_F(ClockWindowTest, ShowsTheTimeOfDayInHundredths)
{
    // The hundredths are cut, not rounded: 995 ms shows as .99, and 10 ms later 00:00:00.005 shows
    // as .00; the 429 ms below shows as .42.
    Clock.Timer1Timer();
    EXPECT_EQ(Shown(), "23:59:59.99");
    VirtualClock.Advance(10);
    Clock.Timer1Timer();
    EXPECT_EQ(Shown(), "00:00:00.00");
    VirtualClock.Set(EncodeDateTime(2025, 1, 1, 9, 5, 7, 429));
    Clock.Timer1Timer();
    EXPECT_EQ(Shown(), "09:05:07.42");
}

TEST_F(ClockWindowTest, TicksEveryMillisecondFromCreation)
{
    ASSERT_NE(Clock.Timer1, nullptr);
    EXPECT_TRUE(Clock.Timer1->isActive());
    EXPECT_EQ(Clock.Timer1->interval(), 1);
    EXPECT_EQ(Clock.Timer1->timerType(), Qt::PreciseTimer);
    // The tick is what fills the label.
    QSignalSpy ticks(Clock.Timer1, &QTimer::timeout);
    // The wait runs in real time while the virtual clock stands still, so the text remains the
    // starting time however many ticks arrive.
    EXPECT_TRUE(ticks.wait(1000));
    EXPECT_EQ(Shown(), "23:59:59.99");
}

TEST_F(ClockWindowTest, IsAFixedStayOnTopWindow)
{
    EXPECT_EQ(Clock.objectName(), "WSampleTimer");
    EXPECT_EQ(Clock.windowTitle(), "Время");
    EXPECT_EQ(Clock.minimumSize(), QSize(309, 50));
    EXPECT_EQ(Clock.maximumSize(), QSize(309, 50));
    const Qt::WindowFlags flags = Clock.windowFlags();
    EXPECT_TRUE(flags & Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

struct TEscCase
{
    const char *Name;
    Qt::KeyboardModifiers Modifiers;
    bool Closes;
};

void PrintTo(const TEscCase &c, std::ostream *os)
{
    *os << c.Name;
}

const TEscCase EscCases[] = {
    { "Plain", Qt::NoModifier, true },
    { "Shift", Qt::ShiftModifier, false },
    { "Ctrl", Qt::ControlModifier, false },
    { "Alt", Qt::AltModifier, false },
    { "CtrlShift", Qt::ControlModifier | Qt::ShiftModifier, false },
};

class ClockWindowEscTest : public testing::TestWithParam<TEscCase>
{ };

TEST_P(ClockWindowEscTest, ClosesOnlyWithoutModifiers)
{
    // On the heap and watched by a QPointer, because closing destroys the window and the pointer
    // then reads as null.
    QPointer<TWSampleTimer> clock = new TWSampleTimer;
    clock->show();
    QApplication::setActiveWindow(clock);
    ASSERT_TRUE(QTest::qWaitForWindowActive(clock));

    QTest::keyClick(clock.data(), Qt::Key_Escape, GetParam().Modifiers);
    // Another key never closes it.
    QTest::keyClick(clock.data(), Qt::Key_Return);
    // Runs the deferred deletions at once, without returning to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (GetParam().Closes) {
        EXPECT_TRUE(clock.isNull());
    } else {
        ASSERT_FALSE(clock.isNull());
        EXPECT_TRUE(clock->isVisible());
        // Without a parent nothing else deletes the window that stayed open.
        delete clock.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockWindowEscTest, testing::ValuesIn(EscCases),
    [](const testing::TestParamInfo<TEscCase> &info) { return std::string(info.param.Name); });

TEST(ClockWindowCloseTest, IsDestroyedWhenClosed)
{
    QWidget owner;
    QPointer<TWSampleTimer> clock = new TWSampleTimer(&owner);
    clock->show();
    EXPECT_TRUE(clock->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clock.isNull());
    EXPECT_EQ(owner.findChild<TWSampleTimer *>(), nullptr);
}

} // namespace
