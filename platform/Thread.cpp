#include "platform/Thread.h"

#include <condition_variable>
#include <deque>
#include <stdexcept>

namespace {

//! One call handed to the user-interface thread; it lives on the stack of the thread that waits.
struct TSyncRequest
{
    std::function<void()> Call;
    std::exception_ptr Error;
    bool Done = false;
};

// One lock for the queue of hand-offs and for every thread's finished flag, so that a waiting
// WaitFor on the user-interface thread is woken by either.
std::mutex SyncMutex;
std::condition_variable SyncChanged; // a call was queued or a thread finished
std::condition_variable CallDone; // a queued call has run
std::deque<TSyncRequest *> SyncQueue;
std::function<void()> WakeMainThread;

std::atomic<std::thread::id> MainThreadId { std::this_thread::get_id() };

} // namespace

void SetMainThread()
{
    MainThreadId.store(std::this_thread::get_id());
}

bool IsMainThread()
{
    return std::this_thread::get_id() == MainThreadId.load();
}

void SetWakeMainThread(std::function<void()> wake)
{
    std::lock_guard lock(SyncMutex);
    WakeMainThread = std::move(wake);
}

bool CheckSynchronize()
{
    if (!IsMainThread()) {
        return false;
    }
    bool ranAny = false;
    // One call at a time rather than the whole batch: a call may itself wait for a thread (the
    // stop of a run waits for the trial thread), and that thread's hand-offs, queued behind it,
    // must still be reachable by the nested wait.
    for (;;) {
        TSyncRequest *request = nullptr;
        {
            std::lock_guard lock(SyncMutex);
            if (SyncQueue.empty()) {
                break;
            }
            request = SyncQueue.front();
            SyncQueue.pop_front();
        }
        std::exception_ptr error;
        try {
            request->Call();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(SyncMutex);
            request->Error = std::move(error);
            request->Done = true;
        }
        CallDone.notify_all();
        ranAny = true;
    }
    return ranAny;
}

void Synchronize(std::function<void()> call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    TSyncRequest request { std::move(call), nullptr, false };
    std::function<void()> wake;
    {
        std::lock_guard lock(SyncMutex);
        SyncQueue.push_back(&request);
        wake = WakeMainThread;
    }
    SyncChanged.notify_all();
    if (wake) {
        wake();
    }
    std::unique_lock lock(SyncMutex);
    CallDone.wait(lock, [&request] { return request.Done; });
    if (request.Error) {
        std::rethrow_exception(request.Error);
    }
}

TThread::~TThread()
{
    Terminate();
    WaitFor();
}

void TThread::Start()
{
    std::lock_guard lock(FThreadMutex);
    if (FStarted) {
        throw std::logic_error("TThread::Start: the thread has already been started");
    }
    FThread = std::thread(&TThread::Run, this);
    FStarted = true;
}

void TThread::Run()
{
    std::exception_ptr error;
    try {
        Execute();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(SyncMutex);
        FFatalException = std::move(error);
        FFinished = true;
    }
    SyncChanged.notify_all();
}

void TThread::WaitFor()
{
    {
        std::lock_guard lock(FThreadMutex);
        if (!FStarted) {
            return;
        }
    }
    // FThreadMutex is not held while waiting: a call run here may wait for this thread as well.
    {
        std::unique_lock lock(SyncMutex);
        const bool runCalls = IsMainThread();
        while (!FFinished) {
            if (runCalls && !SyncQueue.empty()) {
                lock.unlock();
                CheckSynchronize();
                lock.lock();
                continue;
            }
            SyncChanged.wait(lock);
        }
    }
    std::lock_guard lock(FThreadMutex);
    if (FThread.joinable()) {
        FThread.join();
    }
}

bool TThread::Finished() const
{
    std::lock_guard lock(SyncMutex);
    return FFinished;
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(SyncMutex);
    return FFatalException;
}
