#pragma once
// The program's one source of time. Everything that reads the clock or sleeps goes through here,
// so that tests can put a virtual clock in place of the real one.

#include "platform/TextConv.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

//! A moment: days since 1899-12-30 00:00 local time; one second is 1/86400.
using TDateTime = double;

inline constexpr double SecsPerDay = 86400.0;
inline constexpr double MSecsPerDay = 86400000.0;

//! The broken-down local time that GetLocalTime gives.
struct TSystemTime
{
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0; //!< 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

//! What a clock must do. Implementations are used from several threads at once.
class TClock
{
public:
    virtual ~TClock() = default;
    //! Local date and time with millisecond resolution.
    virtual TDateTime Now() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

//! The computer's clock.
class TRealClock final : public TClock
{
public:
    TDateTime Now() override;
    void Sleep(uint32_t milliseconds) override;
};

//! A clock for tests: time stands still until Sleep or Advance moves it on, and every Sleep is
//! recorded.
class TVirtualClock final : public TClock
{
public:
    explicit TVirtualClock(TDateTime start);
    TDateTime Now() override;
    void Sleep(uint32_t milliseconds) override;

    void Advance(double milliseconds);
    void Set(TDateTime moment);
    //! The lengths of the sleeps asked for so far, in order.
    std::vector<uint32_t> Sleeps() const;
    void ClearSleeps();

private:
    mutable std::mutex FMutex;
    // Whole start plus elapsed milliseconds, so that many small sleeps add up without drift.
    TDateTime FStart;
    double FElapsedMs = 0;
    std::vector<uint32_t> FSleeps;
};

//! Puts a clock in place of the real one (nullptr restores the real one). The caller keeps
//! ownership and must outlive every use.
void SetClock(TClock *clock);

//! Installs a clock for the lifetime of the guard (tests).
class TClockOverride
{
public:
    explicit TClockOverride(TClock &clock) { SetClock(&clock); }
    ~TClockOverride() { SetClock(nullptr); }
    TClockOverride(const TClockOverride &) = delete;
    TClockOverride &operator=(const TClockOverride &) = delete;
};

TDateTime Now();
//! Today's date at local midnight.
TDateTime Date();
TSystemTime GetLocalTime();
void Sleep(uint32_t milliseconds);

//! Splits the time of day, rounded to the nearest millisecond (halves to even); the date part is
//! ignored.
void DecodeTime(
    TDateTime moment, uint16_t &hour, uint16_t &minute, uint16_t &second, uint16_t &millisecond);
void DecodeDate(TDateTime moment, uint16_t &year, uint16_t &month, uint16_t &day);

//! The clock text HH:MM:SS.cc of the time of day, as in 09:05:07.42, joined from the caller's
//! table: the hundredths are the milliseconds divided by 10, truncated. The date is ignored.
std::string ClockText(const TSystemTime &time, const TTwoDigits &twoDigits);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(
    int year, int month, int day, int hour, int minute, int second, int millisecond);
