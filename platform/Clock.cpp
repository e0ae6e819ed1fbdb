/*
 * Tells the time, waits, and converts moments to and from calendar fields. Now and Sleep go to the
 * clock given to SetClock, or to a real one when none is set, and Date and GetLocalTime follow
 * because they build on Now. Decoding first rounds a moment to whole milliseconds, then splits it
 * with integer arithmetic.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

// Not owned. The release store in SetClock pairs with the acquire load in CurrentClock, so a
// thread that sees the pointer also sees the clock object fully built.
std::atomic<TClock *> InstalledClock { nullptr };

TClock &CurrentClock()
{
    static TRealClock realClock;
    TClock *clock = InstalledClock.load(std::memory_order_acquire);
    return clock ? *clock : realClock;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives doe 135080 in era 4, yoe 369, doy 306 and mp 10, hence
// 1 January, and the year 1969 goes up by one to 1970.
void CivilFromDays(int64_t z, int &year, unsigned &month, unsigned &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr int64_t UnixEpochDays = 25569;

// A day fraction is seldom exact in binary, so truncating could lose a millisecond.
int64_t RoundedMilliseconds(TDateTime moment)
{
    return static_cast<int64_t>(std::nearbyint(moment * MSecsPerDay));
}

} // namespace

TDateTime TRealClock::Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // Taken from the same reading as the seconds, since localtime_r knows whole seconds only.
    const int millisecond = static_cast<int>(sinceEpoch % 1000);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
        local.tm_min, local.tm_sec, millisecond);
}

void TRealClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TVirtualClock::TVirtualClock(TDateTime start) : FStart(start)
{ }

TDateTime TVirtualClock::Now()
{
    std::lock_guard lock(FMutex);
    return FStart + FElapsedMs / MSecsPerDay;
}

void TVirtualClock::Sleep(uint32_t milliseconds)
{
    std::lock_guard lock(FMutex);
    // Returns at once: the wait exists only as elapsed time and a record.
    FElapsedMs += milliseconds;
    FSleeps.push_back(milliseconds);
}

void TVirtualClock::Advance(double milliseconds)
{
    std::lock_guard lock(FMutex);
    FElapsedMs += milliseconds;
}

// The recorded sleeps stay; ClearSleeps drops them.
void TVirtualClock::Set(TDateTime moment)
{
    std::lock_guard lock(FMutex);
    FStart = moment;
    FElapsedMs = 0;
}

std::vector<uint32_t> TVirtualClock::Sleeps() const
{
    std::lock_guard lock(FMutex);
    return FSleeps;
}

void TVirtualClock::ClearSleeps()
{
    std::lock_guard lock(FMutex);
    FSleeps.clear();
}

void SetClock(TClock *clock)
{
    InstalledClock.store(clock, std::memory_order_release);
}

TDateTime Now()
{
    return CurrentClock().Now();
}

TDateTime Date()
{
    return std::floor(Now());
}

void Sleep(uint32_t milliseconds)
{
    CurrentClock().Sleep(milliseconds);
}

void DecodeTime(
    TDateTime moment, uint16_t &hour, uint16_t &minute, uint16_t &second, uint16_t &millisecond)
{
    constexpr int64_t msPerDay = 86400000;
    int64_t ms = RoundedMilliseconds(moment) % msPerDay;
    // The remainder has the sign of the dividend. For -0.25 it is -21600000, and adding a day
    // gives 64800000, which is 18:00.
    if (ms < 0)
        ms += msPerDay;
    hour = static_cast<uint16_t>(ms / 3600000);
    minute = static_cast<uint16_t>(ms / 60000 % 60);
    second = static_cast<uint16_t>(ms / 1000 % 60);
    millisecond = static_cast<uint16_t>(ms % 1000);
}

void DecodeDate(TDateTime moment, uint16_t &year, uint16_t &month, uint16_t &day)
{
    constexpr int64_t msPerDay = 86400000;
    const int64_t ms = RoundedMilliseconds(moment);
    int64_t days = ms / msPerDay;
    // Division truncates towards zero, so a negative moment needs the day below: -0.25 falls on
    // 1899-12-29, matching the 18:00 of DecodeTime.
    if (ms % msPerDay < 0)
        --days;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days - UnixEpochDays, y, m, d);
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

std::string ClockText(const TSystemTime &time, const TTwoDigits &twoDigits)
{
    std::string text;
    text.reserve(11);
    text += twoDigits[time.wHour];
    text += ':';
    text += twoDigits[time.wMinute];
    text += ':';
    text += twoDigits[time.wSecond];
    text += '.';
    text += twoDigits[time.wMilliseconds / 10];
    return text;
}

TSystemTime GetLocalTime()
{
    // One reading serves both halves; with two, midnight could fall between date and time.
    const TDateTime now = Now();
    TSystemTime st;
    DecodeDate(now, st.wYear, st.wMonth, st.wDay);
    DecodeTime(now, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    // Adding 11 keeps the sum positive for days before 1970, and day 0 gives 11 % 7 = 4.
    st.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return st;
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<TDateTime>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
        + UnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    // The sum is in whole milliseconds and divided once: 06:00 is 21600000 / 86400000 = 0.25.
    return (((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / MSecsPerDay;
}

TDateTime EncodeDateTime(
    int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, millisecond);
}
