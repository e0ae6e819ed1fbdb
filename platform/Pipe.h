#pragma once
// The anonymous pipe between the trial window and the fixation reader: one-byte writes and
// blocking one-byte reads on POSIX file descriptors.

#include <cstdint>

using THandle = int;

inline constexpr THandle InvalidHandle = -1;

//! Creates a pipe whose ends are closed on exec (not inherited by child processes). On failure
//! both ends are InvalidHandle and errno tells why.
bool CreatePipe(THandle &readEnd, THandle &writeEnd);

//! Makes CreatePipe fail with the errno value error (0 ends that); for tests.
void SetCreatePipeFailure(int error);

//! CreatePipe fails with error for the lifetime of the guard (tests), as when the process has no
//! file descriptors left.
class TCreatePipeFailure
{
public:
    explicit TCreatePipeFailure(int error) { SetCreatePipeFailure(error); }
    ~TCreatePipeFailure() { SetCreatePipeFailure(0); }
    TCreatePipeFailure(const TCreatePipeFailure &) = delete;
    TCreatePipeFailure &operator=(const TCreatePipeFailure &) = delete;
};

//! Writes one byte. A pipe whose read end is closed makes it return false; it never raises
//! SIGPIPE in the process.
bool WriteFile(THandle h, uint8_t byte);

//! Blocks until one byte arrives. False at end of file (every write end closed) or on an error.
bool ReadFile(THandle h, uint8_t &byte);

//! Closes h and sets it to InvalidHandle; does nothing for InvalidHandle.
void CloseHandle(THandle &h);
