#pragma once

#include <mutex>

//! A lock that the thread holding it may take again; every lock is matched by one unlock.
//! BasicLockable, so that std::lock_guard and std::scoped_lock work on it.
class TCriticalSection
{
public:
    void lock() { FMutex.lock(); }
    void unlock() { FMutex.unlock(); }

private:
    std::recursive_mutex FMutex;
};
