#pragma once
// Permission checks that stop root too, for tests of files the user made read-only.

#include <sys/fsuid.h>
#include <sys/types.h>
#include <unistd.h>

//! While it lives, the file access of this thread is checked as that of an ordinary user: root's
//! own access passes every permission bit, so a test run as root (as CI runs) checks its reads and
//! writes as the user "nobody" instead. Other users need nothing. The folders on the way must let
//! others pass.
class TOrdinaryFileAccess
{
public:
    TOrdinaryFileAccess()
    {
        if (::geteuid() == 0) {
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
        }
    }
    ~TOrdinaryFileAccess()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    TOrdinaryFileAccess(const TOrdinaryFileAccess &) = delete;
    TOrdinaryFileAccess &operator=(const TOrdinaryFileAccess &) = delete;

    //! Whether the checks are an ordinary user's now (false where root could not give up its own).
    static bool Holds()
    {
        // An invalid id changes nothing and gives back the current one.
        return ::setfsuid(static_cast<uid_t>(-1)) != 0;
    }

private:
    static constexpr uid_t Nobody = 65534;
};
