/*
 * Checks how calls pass from worker threads to the main thread and how a thread ends. Synchronize
 * blocks a worker until the main thread has run its call, through CheckSynchronize or while
 * waiting in WaitFor, and an exception from the call comes back to the worker. The test's own
 * thread plays the main thread, so a hand-off makes no progress unless the test runs one of these.
 * Tests that need a hand-off to be queued first watch for it through the wake hook and a condition
 * variable.
 */
#include "platform/Thread.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

//! A thread whose Execute is given by the test. Execute reads the function from a local copy
//! taken at its start, so that the object may be released while it runs.
class TLambdaThread : public TThread
{
public:
    explicit TLambdaThread(std::function<void(TLambdaThread &)> body) : FBody(std::move(body)) { }

    using TThread::Synchronize;

protected:
    void Execute() override
    {
        const auto body = FBody;
        body(*this);
    }

private:
    std::function<void(TLambdaThread &)> FBody;
};

class ThreadTest : public testing::Test
{
protected:
    void SetUp() override { SetMainThread(); }
    // The hooks capture locals of a test body by reference, so none may stay set once that body
    // has returned.
    void TearDown() override { SetWakeMainThread(nullptr); }
};

TEST_F(ThreadTest, SynchronizeOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The exception goes straight to the caller and the call never enters the queue, which is why
    // CheckSynchronize then finds nothing to run.
    EXPECT_THROW(Synchronize([] { throw EConvertError("bad"); }), EConvertError);
    EXPECT_FALSE(CheckSynchronize());
}

TEST_F(ThreadTest, SynchronizeFromAWorkerRunsOnTheMainThreadAndRethrowsInTheWorker)
{
    std::mutex mutex;
    std::condition_variable woken;
    bool wakeCalled = false;
    SetWakeMainThread([&] {
        std::lock_guard lock(mutex);
        wakeCalled = true;
        woken.notify_all();
    });

    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::string caught;
    std::thread worker([&] {
        try {
            Synchronize([&] {
                ranOn = std::this_thread::get_id();
                throw EConvertError("'x' is not a valid integer value");
            });
        } catch (const EConvertError &e) {
            caught = e.what();
        }
    });

    {
        // CheckSynchronize must not run before the worker has queued its call: it would return
        // with nothing done, and the join would wait forever for a worker still blocked in
        // Synchronize. The flag covers a wake that comes before this wait begins.
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return wakeCalled; });
    }
    EXPECT_TRUE(CheckSynchronize());
    // The worker writes caught, so it is read only after the join.
    worker.join();

    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(caught, "'x' is not a valid integer value");
}

TEST_F(ThreadTest, CheckSynchronizeOffTheMainThreadRunsNothing)
{
    // Starts as true, so that the false expected below has to come from the call in the other
    // thread.
    bool result = true;
    std::thread other([&] { result = CheckSynchronize(); });
    other.join();
    EXPECT_FALSE(result);
}

TEST_F(ThreadTest, WaitForOnTheMainThreadRunsTheHandOffsInOrderUntilTheThreadEnds)
{
    std::vector<int> calls;
    bool allOnMainThread = true;
    auto thread = TThread::Create<TLambdaThread>([&](TLambdaThread &self) {
        for (int i = 0; i < 5; ++i) {
            // The worker is blocked until the call returns, so i + 1 cannot be queued before i has
            // been stored. Both captured variables change only on the main thread and need no
            // lock.
            self.Synchronize([&, i] {
                calls.push_back(i);
                allOnMainThread = allOnMainThread && IsMainThread();
            });
        }
    });

    thread->WaitFor(); // no wake hook: only the wait itself can run the calls

    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(calls, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE(allOnMainThread);
    EXPECT_FALSE(thread->FatalException());
}

// The stop of a run: a hand-off waits, on the main thread, for a thread whose own hand-off was
// queued behind it.
TEST_F(ThreadTest, AHandOffMayWaitForAThreadWhoseHandOffIsQueuedBehindIt)
{
    std::mutex mutex;
    std::condition_variable woken;
    int queued = 0;
    SetWakeMainThread([&] {
        std::lock_guard lock(mutex);
        ++queued;
        woken.notify_all();
    });
    const auto waitQueued = [&](int count) {
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return queued >= count; });
    };

    // Still null when the stopper starts. That is allowed because the stopper's hand-off reads it
    // only inside stopper->WaitFor below, after the assignment.
    std::unique_ptr<TLambdaThread> trial;
    bool stopped = false;
    auto stopper = TThread::Create<TLambdaThread>([&](TLambdaThread &self) {
        self.Synchronize([&] {
            trial->Terminate();
            trial->WaitFor();
            stopped = true;
        });
    });
    // Fixes the order of the queue: the stopper's hand-off is in it before the trial thread
    // exists.
    waitQueued(1);

    int scenes = 0;
    trial = TThread::Create<TLambdaThread>([&](TLambdaThread &self) {
        while (!self.Terminated()) {
            self.Synchronize([&] { ++scenes; });
        }
    });
    waitQueued(2);

    // Runs the stopper's hand-off here, and the trial->WaitFor nested in it must run the trial's
    // queued hand-off, or both would wait for each other.
    stopper->WaitFor();

    EXPECT_TRUE(stopped);
    EXPECT_TRUE(trial->Finished());
    // Terminate was called before the trial's first hand-off ran, so the loop ends after that one:
    // scenes goes from 0 to 1.
    EXPECT_EQ(scenes, 1);
}

TEST_F(ThreadTest, AFailureEndsExecuteAndIsKeptOnTheThread)
{
    bool reachedAfterFailure = false;
    auto thread = TThread::Create<TLambdaThread>([&](TLambdaThread &self) {
        // A failure in a hand-off comes back to the thread and ends it.
        self.Synchronize([] { throw EConvertError("'' is not a valid integer value"); });
        reachedAfterFailure = true;
    });
    thread->WaitFor();

    EXPECT_TRUE(thread->Finished());
    EXPECT_FALSE(reachedAfterFailure);
    const std::exception_ptr failure = thread->FatalException();
    // Rethrowing a null exception_ptr is undefined, so the test has to stop here when there is
    // none.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EConvertError);
}

TEST_F(ThreadTest, TerminateIsSeenByExecute)
{
    std::latch running { 1 };
    auto thread = TThread::Create<TLambdaThread>([&](TLambdaThread &self) {
        running.count_down();
        while (!self.Terminated()) {
            std::this_thread::yield();
        }
    });
    // Past this point the thread is known to be inside Execute, and its loop cannot end before
    // Terminate, so Finished must still be false.
    running.wait();
    EXPECT_FALSE(thread->Finished());

    thread->Terminate();
    EXPECT_TRUE(thread->Terminated());
    thread->WaitFor();
    EXPECT_TRUE(thread->Finished());
    thread->WaitFor(); // a second wait returns at once
}

TEST_F(ThreadTest, ReleasingARunningThreadStopsItAndWaitsWhileRunningItsHandOffs)
{
    std::latch running { 1 };
    std::atomic<bool> returned { false };
    auto thread = TThread::Create<TLambdaThread>([&running, &returned](TLambdaThread &self) {
        running.count_down();
        while (!self.Terminated()) {
            self.Synchronize([] {});
        }
        returned = true;
    });
    running.wait();

    // The worker may be blocked in Synchronize at this moment, so the release has to go on running
    // hand-offs until Execute returns.
    thread.reset();

    EXPECT_TRUE(returned);
}

TEST_F(ThreadTest, AThreadIsStartedOnceAndANeverStartedOneIsReleasedAtOnce)
{
    auto thread = TThread::Create<TLambdaThread>([](TLambdaThread &) {});
    // Create has already started the thread, so this is a second start.
    EXPECT_THROW(thread->Start(), std::logic_error);
    thread->WaitFor();

    // Built directly and not through Create, so no thread runs: WaitFor has nothing to wait for
    // and Finished stays false.
    TLambdaThread idle([](TLambdaThread &) { FAIL() << "never started"; });
    idle.WaitFor();
    EXPECT_FALSE(idle.Finished());
}

} // namespace
