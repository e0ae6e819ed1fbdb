#pragma once
// The anonymous pipe between the trial window and the fixation reader: one-byte writes and
// blocking one-byte reads on POSIX file descriptors.

#include <cstdint>

using THandle = int;

inline constexpr THandle InvalidHandle = -1;

//! Creates a pipe whose ends are closed on exec (not inherited by child processes). On failure
//! both ends are InvalidHandle.
bool CreatePipe(THandle &readEnd, THandle &writeEnd);

//! Writes one byte. A pipe whose read end is closed makes it return false; it never raises
//! SIGPIPE in the process.
bool WriteFile(THandle h, uint8_t byte);

//! Blocks until one byte arrives. False at end of file (every write end closed) or on an error.
bool ReadFile(THandle h, uint8_t &byte);

//! Closes h and sets it to InvalidHandle; does nothing for InvalidHandle.
void CloseHandle(THandle &h);
