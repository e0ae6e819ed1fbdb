/*
 * Tests the seeded random numbers: reals in [0, 1), whole numbers below a bound, and RandomRange
 * between two bounds. Draws advance a state that SetRandSeed resets, so each test sets a seed
 * before it draws. With a fixed seed the statistical checks do not vary from run to run.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Draws = 20000;

TEST(Random, RealsLieInTheHalfOpenUnitInterval)
{
    SetRandSeed(1);
    double sum = 0;
    for (int i = 0; i < Draws; ++i) {
        const double u = Random();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    // The mean of 20000 uniform draws has a standard deviation of about 0.002, so the tolerance is
    // some ten times that.
    EXPECT_NEAR(sum / Draws, 0.5, 0.02);
}

TEST(Random, TheSameSeedGivesTheSameDraws)
{
    const auto draws = [](uint32_t seed) {
        SetRandSeed(seed);
        std::vector<double> values;
        for (int i = 0; i < 5; ++i)
            values.push_back(Random());
        values.push_back(Random(1000));
        values.push_back(RandomRange(-50, 50));
        return values;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST(Random, RandomizeLeavesTheFixedSeed)
{
    SetRandSeed(3);
    const double fixed = Random();
    SetRandSeed(3);
    Randomize();
    EXPECT_NE(Random(), fixed);
}

TEST(Random, WholeNumbersCoverZeroToNMinusOneEvenly)
{
    SetRandSeed(11);
    constexpr int32_t n = 6;
    std::map<int32_t, int> counts;
    for (int i = 0; i < Draws * n; ++i)
        ++counts[Random(n)];
    // Stops here if a value is missing or extra, so that begin and rbegin below never meet an
    // empty map.
    ASSERT_EQ(counts.size(), size_t(n));
    EXPECT_EQ(counts.begin()->first, 0);
    EXPECT_EQ(counts.rbegin()->first, n - 1);
    // 120000 draws over 6 values give about 20000 each; the tolerance is 1000, several times the
    // expected scatter of about 130.
    for (const auto &[value, count] : counts)
        EXPECT_NEAR(count, Draws, Draws / 20) << value;
}

TEST(Random, NoPositiveBoundGivesZero)
{
    SetRandSeed(5);
    for (const int32_t n : { 0, -1, INT32_MIN })
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Random(n), 0) << n;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Random(1), 0);
}

struct TRangeCase
{
    const char *name;
    int32_t a, b;
    int64_t low, high; // every result lies in [low, high]
};

void PrintTo(const TRangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RandomRangeTest : public testing::TestWithParam<TRangeCase>
{ };

TEST_P(RandomRangeTest, StaysWithinTheHalfOpenRangeAndReachesBothEnds)
{
    const TRangeCase &c = GetParam();
    SetRandSeed(17);
    // 64 bits are needed for c.high - c.low: the widest case spans 4294967294, which overflows
    // int32_t.
    int64_t least = INT64_MAX, most = INT64_MIN;
    for (int i = 0; i < Draws; ++i) {
        const int64_t r = RandomRange(c.a, c.b);
        ASSERT_GE(r, c.low);
        ASSERT_LE(r, c.high);
        least = std::min(least, r);
        most = std::max(most, r);
    }
    // A narrow range has at most 100 values, so 20000 draws should hit both ends. A wide one need
    // only come near them: for 3000 to 9999 a tenth is 699, so least must be below 3699 and most
    // above 9300.
    if (c.high - c.low < 100) {
        EXPECT_EQ(least, c.low);
        EXPECT_EQ(most, c.high);
    } else {
        // Wide ranges: the draws spread over the whole of them.
        const int64_t tenth = (c.high - c.low) / 10;
        EXPECT_LT(least, c.low + tenth);
        EXPECT_GT(most, c.high - tenth);
    }
}

// The larger bound is excluded whichever way round the two are given: 3, 10 and 10, 3 both yield 3
// to 9. Equal bounds yield that bound.
INSTANTIATE_TEST_SUITE_P(Random, RandomRangeTest,
    testing::Values(TRangeCase { "Equal", 5, 5, 5, 5 },
        TRangeCase { "EqualNegative", -9, -9, -9, -9 }, TRangeCase { "Ordered", 3, 10, 3, 9 },
        TRangeCase { "Swapped", 10, 3, 3, 9 }, TRangeCase { "AcrossZero", -2, 2, -2, 1 },
        TRangeCase { "TrialWait", 3000, 10000, 3000, 9999 },
        TRangeCase { "Widest", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX - 1 },
        TRangeCase { "WidestSwapped", INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX - 1 },
        TRangeCase { "ZeroToMax", 0, INT32_MAX, 0, INT32_MAX - 1 },
        TRangeCase { "MinToZero", INT32_MIN, 0, INT32_MIN, -1 },
        TRangeCase { "TopPair", INT32_MAX - 1, INT32_MAX, INT32_MAX - 1, INT32_MAX - 1 },
        TRangeCase { "BottomPair", INT32_MIN + 1, INT32_MIN, INT32_MIN, INT32_MIN }),
    [](const testing::TestParamInfo<TRangeCase> &info) { return std::string(info.param.name); });

} // namespace
