/*
 * Checks the clock functions in both directions: TDateTime values, whose whole part counts days
 * and whose fraction is the time of day, are split into fields and built from them, and a clock
 * time is turned into text. A virtual clock then stands in for the system's, so that Now, Date,
 * Sleep and GetLocalTime can be tested with exact values. The last test reads the real clock and
 * compares it with the C library.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DecodeCase
{
    const char *name;
    TDateTime moment;
    uint16_t hour, minute, second, millisecond;
};

class DecodeTimeTest : public testing::TestWithParam<DecodeCase>
{ };

TEST_P(DecodeTimeTest, SplitsTheTimeOfDayRoundedToTheMillisecond)
{
    const DecodeCase &c = GetParam();
    // Values that no time of day has, so an output that DecodeTime leaves unset is noticed.
    uint16_t h = 99, m = 99, s = 99, ms = 9999;
    DecodeTime(c.moment, h, m, s, ms);
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(m, c.minute);
    EXPECT_EQ(s, c.second);
    EXPECT_EQ(ms, c.millisecond);
}

const TDateTime Day = EncodeDate(2026, 12, 21);

// Adding 0.6 / MSecsPerDay moves the time on by 0.6 ms: 999.6 ms rounds to 1000 and carries into
// the next second. At 23:59:59 the carry runs through to 00:00:00.
INSTANTIATE_TEST_SUITE_P(Clock, DecodeTimeTest,
    testing::Values(DecodeCase { "Midnight", Day, 0, 0, 0, 0 },
        DecodeCase { "Noon", Day + 0.5, 12, 0, 0, 0 },
        DecodeCase { "JustBeforeASecond", Day + EncodeTime(10, 0, 0, 999), 10, 0, 0, 999 },
        DecodeCase { "RoundsUpToTheNextSecond", Day + EncodeTime(10, 0, 0, 999) + 0.6 / MSecsPerDay,
            10, 0, 1, 0 },
        DecodeCase { "RoundsPastMidnightToZero",
            Day + EncodeTime(23, 59, 59, 999) + 0.6 / MSecsPerDay, 0, 0, 0, 0 },
        DecodeCase { "DateIsIgnored", 12345.0 + EncodeTime(9, 5, 7, 420), 9, 5, 7, 420 }),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// The one clock text of the result rows, the clock window and the protocol stamps.
TEST(Clock, ClockTextTruncatesTheMillisecondsToHundredths)
{
    TTwoDigits twoDigits;
    FillTwoDigits(twoDigits);
    struct TCase
    {
        TSystemTime Time;
        const char *Text;
    };
    const auto at = [](uint16_t h, uint16_t m, uint16_t s, uint16_t ms) {
        TSystemTime time;
        time.wYear = 2024;
        time.wHour = h;
        time.wMinute = m;
        time.wSecond = s;
        time.wMilliseconds = ms;
        return time;
    };
    // 995 ms must show as 99; rounding would make it 100 hundredths, which two digits cannot hold.
    const TCase cases[] = {
        { at(0, 0, 0, 0), "00:00:00.00" },
        { at(0, 0, 0, 9), "00:00:00.00" },
        { at(9, 5, 7, 420), "09:05:07.42" },
        { at(12, 3, 41, 279), "12:03:41.27" },
        { at(23, 59, 59, 995), "23:59:59.99" },
        { at(23, 59, 59, 999), "23:59:59.99" },
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(ClockText(c.Time, twoDigits), c.Text);
    }
}

TEST(Clock, DatesCountDaysFrom18991230)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    uint16_t y = 0, m = 0, d = 0;
    // The last millisecond of a leap day: the date must not round up to 1 March.
    DecodeDate(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
}

TEST(Clock, VirtualClockAdvancesOnSleepAndRecordsIt)
{
    TVirtualClock clock(Day + 0.25);
    TClockOverride use(clock);
    EXPECT_EQ(Now(), Day + 0.25);
    EXPECT_EQ(Date(), Day);
    Sleep(500);
    Sleep(200);
    // Compared with a tolerance because the fraction of a millisecond in a day number is not exact
    // in a double.
    EXPECT_NEAR((Now() - (Day + 0.25)) * MSecsPerDay, 700.0, 1e-3);
    EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t> { 500, 200 }));
    const TSystemTime st = GetLocalTime();
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 21);
    EXPECT_EQ(st.wDayOfWeek, 1); // a Monday
    // A quarter of a day is 6 hours, and the two sleeps add the 700 ms.
    EXPECT_EQ(st.wHour, 6);
    EXPECT_EQ(st.wMilliseconds, 700);
}

TEST(Clock, RealClockIsRestoredAndAgreesWithTheSystem)
{
    const std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    const TDateTime now = Now();
    uint16_t y = 0, m = 0, d = 0;
    DecodeDate(now, y, m, d);
    // The test may run across midnight; only the year is safe to compare without a race.
    EXPECT_NEAR(y, local.tm_year + 1900, 1);
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
}

} // namespace
