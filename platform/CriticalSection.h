#pragma once

#include <mutex>

//! A lock that the thread holding it may take again; every Acquire is matched by one Release.
class TCriticalSection
{
public:
    void Acquire() { FMutex.lock(); }
    void Release() { FMutex.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }

    // BasicLockable, so that std::lock_guard and std::scoped_lock work on it.
    void lock() { Acquire(); }
    void unlock() { Release(); }

private:
    std::recursive_mutex FMutex;
};
