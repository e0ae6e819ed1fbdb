/*
 * Raises real signals in the test process and checks that TSignalNotifier passes them on as Qt
 * signals once an event loop runs. The fixture supplies the application object and collects the
 * numbers in FReceived, which WaitForSignals fills until enough have come. The tests also look at
 * the installed handlers before and after a notifier's lifetime.
 */
#include "platform/SignalNotifier.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <vector>

namespace {

//! An event loop of its own and a record of what a notifier emitted.
class SignalNotifierTest : public testing::Test
{
protected:
    //! Runs the event loop until count signals have arrived or five seconds have passed.
    void WaitForSignals(TSignalNotifier &notifier, size_t count)
    {
        QEventLoop loop;
        const auto connection
            = QObject::connect(&notifier, &TSignalNotifier::Received, &loop, [&](int signalNumber) {
                  FReceived.push_back(signalNumber);
                  if (FReceived.size() >= count) {
                      loop.quit();
                  }
              });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // count is a total that includes entries already in FReceived. Once it is reached nothing
        // might arrive to end the loop, and exec would run until the timeout.
        if (FReceived.size() < count) {
            loop.exec();
        }
        QObject::disconnect(connection);
    }

    // A function that takes a signal number and returns a pointer to a handler of type void(int).
    // sigaction with a null new action only queries.
    static void (*HandlerOf(int signalNumber))(int)
    {
        struct sigaction action
        { };
        ::sigaction(signalNumber, nullptr, &action);
        return action.sa_handler;
    }

    // QCoreApplication keeps referring to argc and argv, so these members must be declared before
    // it and outlive it.
    int FArgc = 1;
    char FName[8] = "test";
    char *FArgv[2] = { FName, nullptr };
    QCoreApplication FApplication { FArgc, FArgv };
    std::vector<int> FReceived;
};

void Untouched(int)
{ }

TEST_F(SignalNotifierTest, EachSignalArrivesInTheEventLoopNotInTheHandler)
{
    TSignalNotifier notifier({ SIGUSR1, SIGUSR2 });
    // This connection is made before the one in WaitForSignals, and Qt calls slots in the order of
    // connection. Each signal thus leaves its negative number and then its positive one, which
    // makes six entries for three signals.
    QObject::connect(&notifier, &TSignalNotifier::Received, &FApplication,
        [this](int signalNumber) { FReceived.push_back(-signalNumber); });
    std::raise(SIGUSR1);
    std::raise(SIGUSR2);
    std::raise(SIGUSR1);
    EXPECT_TRUE(FReceived.empty()) << "the handler ran more than its write";
    WaitForSignals(notifier, 6);
    EXPECT_EQ(
        FReceived, (std::vector<int> { -SIGUSR1, SIGUSR1, -SIGUSR2, SIGUSR2, -SIGUSR1, SIGUSR1 }));
}

TEST_F(SignalNotifierTest, AnIgnoredSignalStaysIgnoredAndOldHandlersComeBack)
{
    std::signal(SIGUSR1, Untouched);
    std::signal(SIGUSR2, SIG_IGN);
    {
        TSignalNotifier notifier({ SIGUSR1, SIGUSR2 });
        EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGUSR1), Untouched);
        std::raise(SIGUSR2);
        // Raised after SIGUSR2, so if the ignored signal were delivered, it would be first in the
        // record.
        std::raise(SIGUSR1);
        WaitForSignals(notifier, 1);
        EXPECT_EQ(FReceived, std::vector<int> { SIGUSR1 });
    }
    EXPECT_EQ(HandlerOf(SIGUSR1), Untouched);
    EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
    // Handlers belong to the whole process and would carry over into later tests.
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
}

TEST_F(SignalNotifierTest, OneAtATime)
{
    {
        const TSignalNotifier first({ SIGUSR1 });
        // The second notifier must be refused even though it asks for a different signal; the end
        // of the block then frees the place for another.
        EXPECT_THROW(TSignalNotifier({ SIGUSR2 }), Exception);
    }
    TSignalNotifier again({ SIGUSR1 });
    std::raise(SIGUSR1);
    WaitForSignals(again, 1);
    EXPECT_EQ(FReceived, std::vector<int> { SIGUSR1 });
}

} // namespace
