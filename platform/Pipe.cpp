#include "platform/Pipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<int> CreatePipeFailure { 0 };

//! Keeps SIGPIPE away from the process for one write: the signal is blocked in the writing
//! thread only, and one that the write raised is taken off the thread again before the old mask
//! returns (send's MSG_NOSIGNAL exists for sockets only). The process-wide disposition of SIGPIPE
//! stays as it was.
class TSigPipeGuard
{
public:
    TSigPipeGuard()
    {
        sigemptyset(&FSigPipe);
        sigaddset(&FSigPipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        FWasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &FSigPipe, &FOldMask);
    }

    ~TSigPipeGuard()
    {
        if (FRaised && !FWasPending) {
            const timespec noWait { 0, 0 };
            while (sigtimedwait(&FSigPipe, nullptr, &noWait) == -1 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
    }

    TSigPipeGuard(const TSigPipeGuard &) = delete;
    TSigPipeGuard &operator=(const TSigPipeGuard &) = delete;

    void SetRaised() { FRaised = true; }

private:
    sigset_t FSigPipe;
    sigset_t FOldMask;
    bool FWasPending = false;
    bool FRaised = false;
};

} // namespace

bool CreatePipe(THandle &readEnd, THandle &writeEnd)
{
    int ends[2];
    const int failure = CreatePipeFailure.load();
    if (failure != 0) {
        errno = failure;
    }
    if (failure != 0 || pipe2(ends, O_CLOEXEC) != 0) {
        readEnd = InvalidHandle;
        writeEnd = InvalidHandle;
        return false;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    return true;
}

void SetCreatePipeFailure(int error)
{
    CreatePipeFailure.store(error);
}

bool WriteFile(THandle h, uint8_t byte)
{
    TSigPipeGuard guard;
    for (;;) {
        const ssize_t written = write(h, &byte, 1);
        if (written == 1) {
            return true;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EPIPE) {
            guard.SetRaised();
        }
        return false;
    }
}

bool ReadFile(THandle h, uint8_t &byte)
{
    for (;;) {
        const ssize_t count = read(h, &byte, 1);
        if (count == 1) {
            return true;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

void CloseHandle(THandle &h)
{
    if (h == InvalidHandle) {
        return;
    }
    // The descriptor is gone even when close reports EINTR, so it is not retried.
    close(h);
    h = InvalidHandle;
}
