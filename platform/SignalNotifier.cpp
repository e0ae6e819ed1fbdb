#include "platform/SignalNotifier.h"

#include "platform/Exceptions.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler can reach nothing but a global; a lock-free atomic is safe to read in it.
std::atomic<int> SignalWriteEnd { -1 };
static_assert(std::atomic<int>::is_always_lock_free);

void WriteSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: when the socket is full, a byte waiting there already ends the program.
    [[maybe_unused]] const ssize_t written = ::write(SignalWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

TSignalNotifier::TSignalNotifier(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        return; // the signals keep their old handling
    }
    int expected = -1;
    if (!SignalWriteEnd.compare_exchange_strong(expected, ends[1])) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw Exception("The signals of the system are caught already");
    }
    FReadEnd = ends[0];
    FWriteEnd = ends[1];
    FNotifier = std::make_unique<QSocketNotifier>(FReadEnd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TSignalNotifier::ReadSignals);

    for (const int number : signalNumbers) {
        struct sigaction old
        { };
        if (::sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action
        { };
        action.sa_handler = WriteSignalNumber;
        sigemptyset(&action.sa_mask);
        // A read or write that the signal interrupts goes on as if nothing had happened.
        action.sa_flags = SA_RESTART;
        if (::sigaction(number, &action, nullptr) == 0) {
            FCaught.push_back({ number, old });
        }
    }
}

TSignalNotifier::~TSignalNotifier()
{
    for (const TCaught &caught : FCaught) {
        ::sigaction(caught.Number, &caught.Old, nullptr);
    }
    if (FReadEnd < 0) {
        return;
    }
    SignalWriteEnd.store(-1);
    // The notifier goes before the descriptor it watches.
    FNotifier.reset();
    ::close(FWriteEnd);
    ::close(FReadEnd);
}

void TSignalNotifier::ReadSignals()
{
    unsigned char numbers[64];
    ssize_t count = 0;
    while (
        (count = ::read(FReadEnd, numbers, sizeof numbers)) > 0 || (count < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < count; ++i) {
            emit Received(numbers[i]);
        }
    }
}
