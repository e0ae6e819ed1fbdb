#pragma once
// Worker threads and the hand-off of calls to the user-interface thread. Plain C++: the Qt
// application only installs the wake-up hook (SetWakeMainThread) that gets CheckSynchronize run
// from its event loop.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

//! Marks the calling thread as the user-interface thread. The application calls it once at
//! start-up; until then the thread that loaded the program counts as that thread.
void SetMainThread();
bool IsMainThread();

//! The hook that Synchronize calls after queueing a call, so that the user-interface thread gets
//! round to CheckSynchronize. It runs on the queueing thread; nullptr removes it.
void SetWakeMainThread(std::function<void()> wake);

//! Runs, on the user-interface thread, every call queued by Synchronize, including those queued
//! while it runs. Returns whether it ran any; elsewhere it runs nothing and returns false.
bool CheckSynchronize();

//! Runs call on the user-interface thread and returns once it has run there; what it throws is
//! rethrown here. On the user-interface thread the call runs at once.
void Synchronize(std::function<void()> call);

//! A worker thread around Execute. It is started by its creator once the object is complete
//! (Create), runs until Execute returns and is joined, never detached.
//!
//! The base destructor stops and waits for a running thread, but by then the derived part is
//! gone: an owner whose thread reads its own fields Terminates and WaitFors before releasing it.
class TThread
{
public:
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    //! Constructs a T and starts it, so that Execute sees a fully built object.
    template<class T, class... Args> static std::unique_ptr<T> Create(Args &&...args)
    {
        auto thread = std::make_unique<T>(std::forward<Args>(args)...);
        thread->Start();
        return thread;
    }

    //! Starts Execute on a new thread; a thread is started once only.
    void Start();
    //! Asks Execute to return; Execute polls Terminated.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    //! Blocks until Execute has returned. On the user-interface thread it keeps running the calls
    //! that threads hand over meanwhile, so that a thread blocked in Synchronize can finish.
    //! Returns at once for a thread that was never started.
    void WaitFor();
    //! Whether Execute has returned.
    bool Finished() const;
    //! The exception that ended Execute, or none.
    std::exception_ptr FatalException() const;

protected:
    TThread() = default;
    virtual void Execute() = 0;
    void Synchronize(std::function<void()> call) { ::Synchronize(std::move(call)); }

private:
    void Run();

    std::atomic<bool> FTerminated { false };
    // Guarded by the hand-off lock in Thread.cpp, which also wakes a waiting WaitFor.
    bool FFinished = false;
    std::exception_ptr FFatalException;
    // Start and the joins may come from different threads.
    std::mutex FThreadMutex;
    std::thread FThread;
    bool FStarted = false;
};
