#pragma once
// A main window for widget tests: the unit's lists exist, the message boxes are recorded instead
// of shown, and time stands still on a virtual clock unless the test moves it.

#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "widgets/Dialogs.h"

#include "tests/support/ModalWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

struct TRecordedBox
{
    QString Kind; //!< "message", "error" or "information"
    QString Caption;
    QString Text;

    bool operator==(const TRecordedBox &) const = default;
};

inline void PrintTo(const TRecordedBox &box, std::ostream *os)
{
    *os << box.Kind.toStdString() << " \"" << box.Caption.toStdString()
        << "\": " << box.Text.toStdString();
}

//! The set-up itself, for fixtures that are tests of another kind (testing::TestWithParam). The
//! clock and the box recorder are in place before the window exists; the window goes before the
//! unit's lists, and both before the clock.
class TMainFormHarness
{
public:
    TMainFormHarness(const TMainFormHarness &) = delete;
    TMainFormHarness &operator=(const TMainFormHarness &) = delete;

protected:
    explicit TMainFormHarness(TDateTime start = EncodeDateTime(2024, 3, 14, 21, 30, 15, 250))
        : Clock(start)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velnara"));
        SetMessageBoxHandler(
            [this](const QString &kind, const QString &caption, const QString &text) {
                Boxes.push_back({ kind, caption, text });
                if (OnBox)
                    OnBox(Boxes.back());
            });
        Unit1Initialization();
        FForm = std::make_unique<TMainForm>();
    }

    ~TMainFormHarness()
    {
        // The window stops a run and its pipe reader before the lists they write go.
        FForm.reset();
        Unit1Finalization();
        SetMessageBoxHandler(nullptr);
    }

    TMainForm &MainWindow() const { return *FForm; }
    Ui::TMainForm &Form() const { return FForm->Form(); }

    //! Runs the calls handed to this thread and the pending events until done() holds; false
    //! when it still does not after a few seconds (the other threads are real ones).
    static bool PumpUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            CheckSynchronize();
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        return true;
    }

    //! Calls act with the first modal window that opens from now on (see ::WhenModalOpens); the
    //! watch ends with the test.
    void WhenModalOpens(std::function<void(QWidget &)> act)
    {
        ::WhenModalOpens(FTestScope, std::move(act));
    }

    //! A test that shows a window closes it again; windows left open would take the activation
    //! in the next test.
    void ShowMainWindow() const
    {
        FForm->show();
        FForm->activateWindow();
    }

    //! ShowMainWindow at the usual size, waiting until the window is active: clicks and keys
    //! then reach it.
    void ShowActiveMainWindow() const
    {
        FForm->resize(800, 600);
        ShowMainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    TVirtualClock Clock;
    TClockOverride ClockOverride { Clock };
    std::vector<TRecordedBox> Boxes;
    //! Called for each box as it opens, to act while it would be open.
    std::function<void(const TRecordedBox &)> OnBox;

private:
    // Timers of this test end with it.
    QObject FTestScope;
    std::unique_ptr<TMainForm> FForm;
};

class MainFormFixture : public testing::Test, protected TMainFormHarness
{
protected:
    using TMainFormHarness::TMainFormHarness;
};
