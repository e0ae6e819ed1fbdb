/*
 * Checks how fixations are matched to the edges of occultations, how counted delays turn into a
 * statistics row, and how clock times and delays become text. Cases give moments as millisecond
 * offsets; MakeRun turns them into the event and fixation lists, and MatchKeyboard walks both with
 * cursors and collects the rows. StatisticsTest sends the same matching into a TPlainGrid, because
 * the statistics read the delays back from the grid's cells. A row counter passed by reference
 * ties the steps together: it holds the last row written. Constants at file level are built in
 * order of definition, so one that a later table uses must stand above it.
 */
#include "ui/Unit1Analysis.h"

#include "core/Events.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TRow = std::vector<std::string>;

// Wraps the fill in a function so that the shared table can be const.
TTwoDigits MakeTwoDigits()
{
    TTwoDigits table;
    FillTwoDigits(table);
    return table;
}

const TTwoDigits TwoDigits = MakeTwoDigits();

// A TDateTime counts days, so seconds are divided by the seconds in a day; Seconds(43200) is 0.5.
TDateTime Seconds(double seconds)
{
    return seconds / SecsPerDay;
}

// A result grid in memory: six columns, rows that only grow, column 5 left to its owner.
class TPlainGrid
{
public:
    static constexpr int ColCount = 6;

    explicit TPlainGrid(int rowCount = 5) : FCells(static_cast<size_t>(rowCount)) { }

    int RowCount() const { return static_cast<int>(FCells.size()); }
    // Takes a row index, not a count: EnsureRowCount(9) leaves at least ten rows. It never shrinks
    // the grid, so rows of a longer earlier run stay.
    void EnsureRowCount(int row)
    {
        if (row >= RowCount()) {
            FCells.resize(static_cast<size_t>(row) + 1);
        }
    }
    std::string Cell(int col, int row) const { return FCells[Index(row)][Index(col)]; }
    void SetCell(int col, int row, std::string text)
    {
        FCells[Index(row)][Index(col)] = std::move(text);
    }

    // Clears columns 0 to 4 of every row, then writes the titles into row 0. Column 5 is skipped
    // in both loops, so marks set before a computation survive it.
    void TitlePass()
    {
        for (auto &cells : FCells) {
            for (int c = 0; c < ColCount - 1; ++c) {
                cells[Index(c)].clear();
            }
        }
        for (int c = 0; c < ColCount - 1; ++c) {
            SetCell(c, 0, ResultColumnTitles[Index(c)]);
        }
    }

    // The returned sink keeps a pointer to this grid, so the grid must outlive it and must not
    // move.
    TRowAdder Adder()
    {
        return [this](int &row, const std::string &c0, const std::string &c1, const std::string &c2,
                   const std::string &c3, const std::string &c4) {
            // The counter moves before the write, so afterwards it names the row just written. A
            // counter of 0 puts the first row at 1, below the titles.
            ++row;
            EnsureRowCount(row);
            const std::string texts[] = { c0, c1, c2, c3, c4 };
            for (int c = 0; c < ColCount - 1; ++c) {
                SetCell(c, row, texts[c]);
            }
        };
    }

    //! Columns 0 to 4 of a row.
    TRow Row(int row) const
    {
        const auto &cells = FCells[Index(row)];
        // The end iterator lies five cells in, which leaves the mark column out of comparisons.
        return TRow(cells.begin(), cells.begin() + ColCount - 1);
    }

    // Hands the statistics the row count and the cells as callbacks, and the same sink as the
    // matching. If a statistics row is added, the caller's counter moves to it.
    void AddStatistics(int &row, char separator)
    {
        AddStatisticsRow([this] { return RowCount(); },
            [this](int col, int r) { return Cell(col, r); }, Adder(), row, separator);
    }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    std::vector<std::array<std::string, ColCount>> FCells;
};

// Lists built from offsets in milliseconds after 10:00:00 of one day, as the clock stamps them.
struct TRunData
{
    TEventQueue FEvents;
    TTimeList FFixations;
};

const TDateTime Day = EncodeDate(2024, 5, 14);

// The offset goes in whole as the milliseconds argument and may pass 999: At(21500) is expected to
// read 10:00:21.50.
TDateTime At(int msAfterTen)
{
    return Day + EncodeTime(10, 0, 0, msAfterTen);
}

// The cases list their moments in ascending order, and the lists are filled in that same order.
// The enumerators refer to the lists inside the result, so callers keep it alive while matching.
std::unique_ptr<TRunData> MakeRun(
    const std::vector<std::pair<int, int>> &occultations, const std::vector<int> &fixations)
{
    auto run = std::make_unique<TRunData>();
    for (const auto &[start, end] : occultations) {
        run->FEvents.Add(std::make_unique<TEvent>(At(start), At(end)));
    }
    for (const int fixation : fixations) {
        run->FFixations.Add(At(fixation));
    }
    return run;
}

// The row number is kept beside the texts so that a test can check the counter at the time of each
// write, not only its final value.
struct TWrittenRow
{
    int FRow;
    TRow FTexts;
};

// Matches as the keyboard results do and collects what the row sink receives.
std::vector<TWrittenRow> MatchKeyboard(const TRunData &run, int &row)
{
    std::vector<TWrittenRow> written;
    TEventQueueEnumerator events(run.FEvents);
    TTimeListEnumerator fixations(run.FFixations);
    // Both cursors are moved onto their first item before the matching starts. The results are
    // ignored because an empty list is a valid input, as the cases without occultations or
    // fixations show.
    events.MoveNext();
    fixations.MoveNext();
    MatchFixations(
        events, fixations, [](TDateTime t) { return FormatClockTime(t, TwoDigits); },
        [](TDateTime t) { return t; },
        [&written](int &r, const std::string &c0, const std::string &c1, const std::string &c2,
            const std::string &c3, const std::string &c4) {
            ++r;
            written.push_back({ r, { c0, c1, c2, c3, c4 } });
        },
        row, TwoDigits);
    return written;
}

struct TMatchCase
{
    const char *FName;
    std::vector<std::pair<int, int>> FOccultations;
    std::vector<int> FFixations;
    std::vector<TRow> FRows;
};

// These two texts fill column 3. They stand above MatchCases, whose initializer calls the row
// helpers that read them.
const std::string No = "(нет)";
const std::string Yes = "(да)";

// Row layout shared by the helpers: start edge, end edge, fixation, counted or not, delay. An edge
// row fills one of the first two columns; a missed edge has neither fixation nor delay.
TRow StartCounted(const std::string &edge, const std::string &fixation, const std::string &delay)
{
    return { edge, "", fixation, Yes, delay };
}
TRow StartMissed(const std::string &edge)
{
    return { edge, "", "", No, "" };
}
TRow EndCounted(const std::string &edge, const std::string &fixation, const std::string &delay)
{
    return { "", edge, fixation, Yes, delay };
}
TRow EndMissed(const std::string &edge)
{
    return { "", edge, "", No, "" };
}
// A fixation that belongs to no edge gets a row of its own with both edge columns empty, and is
// marked as not counted.
TRow Extra(const std::string &fixation)
{
    return { "", "", fixation, No, "" };
}

// An edge takes a fixation that comes at the edge or less than one second after it. With an edge
// at 0 ms, 999 counts and 1000 does not. The 999 ms delay shows as 01.00 because delays round to
// hundredths, while the fixation itself shows as .99 because clock times are cut. Rows follow time
// order, so an extra fixation stands between the edges around it.
const TMatchCase MatchCases[] = {
    { "NothingAtAll", {}, {}, {} },
    { "FixationsWithoutOccultations", {}, { 300, 5000 },
        { Extra("10:00:00.30"), Extra("10:00:05.00") } },
    { "OccultationsWithoutFixations", { { 0, 2000 }, { 10000, 12000 }, { 20000, 21500 } }, {},
        { StartMissed("10:00:00.00"), EndMissed("10:00:02.00"), StartMissed("10:00:10.00"),
            EndMissed("10:00:12.00"), StartMissed("10:00:20.00"), EndMissed("10:00:21.50") } },
    { "BothEdgesCounted", { { 0, 2000 } }, { 300, 2200 },
        { StartCounted("10:00:00.00", "10:00:00.30", "00.30"),
            EndCounted("10:00:02.00", "10:00:02.20", "00.20") } },
    { "FixationExactlyAtTheEdge", { { 0, 2000 } }, { 0, 2000 },
        { StartCounted("10:00:00.00", "10:00:00.00", "00.00"),
            EndCounted("10:00:02.00", "10:00:02.00", "00.00") } },
    { "FixationJustInsideTheWindow", { { 0, 2000 } }, { 999 },
        { StartCounted("10:00:00.00", "10:00:00.99", "01.00"), EndMissed("10:00:02.00") } },
    { "FixationOneSecondAfterTheStart", { { 0, 3000 } }, { 1000 },
        { StartMissed("10:00:00.00"), Extra("10:00:01.00"), EndMissed("10:00:03.00") } },
    { "LateFixationBecomesExtra", { { 0, 3000 } }, { 1500, 3300 },
        { StartMissed("10:00:00.00"), Extra("10:00:01.50"),
            EndCounted("10:00:03.00", "10:00:03.30", "00.30") } },
    { "TwoFixationsInOneWindow", { { 0, 3000 } }, { 200, 400 },
        { StartCounted("10:00:00.00", "10:00:00.20", "00.20"), Extra("10:00:00.40"),
            EndMissed("10:00:03.00") } },
    { "FixationAfterTheLastEnd", { { 0, 2000 } }, { 3200 },
        { StartMissed("10:00:00.00"), EndMissed("10:00:02.00"), Extra("10:00:03.20") } },
    { "FixationsBeforeTheFirstStart", { { 5000, 7000 } }, { 1000, 4999, 5100 },
        { Extra("10:00:01.00"), Extra("10:00:04.99"),
            StartCounted("10:00:05.00", "10:00:05.10", "00.10"), EndMissed("10:00:07.00") } },
    // The end of the first occultation takes the fixation that the next start would have taken.
    { "EachFixationCountsOnce", { { 0, 2000 }, { 2500, 4000 } }, { 2600, 4100 },
        { StartMissed("10:00:00.00"), EndCounted("10:00:02.00", "10:00:02.60", "00.60"),
            StartMissed("10:00:02.50"), EndCounted("10:00:04.00", "10:00:04.10", "00.10") } },
};

class MatchingTest : public testing::TestWithParam<TMatchCase>
{ };

TEST_P(MatchingTest, WritesTheExpectedRows)
{
    const TMatchCase &c = GetParam();
    const auto run = MakeRun(c.FOccultations, c.FFixations);
    int row = 0;
    const auto written = MatchKeyboard(*run, row);

    std::vector<TRow> texts;
    for (size_t i = 0; i < written.size(); ++i) {
        // Index 0 must have gone to row 1, index 1 to row 2, without gaps or repeats.
        EXPECT_EQ(written[i].FRow, static_cast<int>(i) + 1) << "rows are written one after another";
        texts.push_back(written[i].FTexts);
    }
    EXPECT_EQ(texts, c.FRows);
    EXPECT_EQ(row, static_cast<int>(c.FRows.size()));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MatchingTest, testing::ValuesIn(MatchCases),
    [](const testing::TestParamInfo<TMatchCase> &info) { return std::string(info.param.FName); });

TEST(MatchFixationsTest, ContinuesAfterTheRowsAlreadyWritten)
{
    const auto run = MakeRun({ { 0, 2000 } }, { 300 });
    // A counter that starts at 7 makes the counted start row 8 and the missed end row 9.
    int row = 7;
    const auto written = MatchKeyboard(*run, row);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].FRow, 8);
    EXPECT_EQ(row, 9);
}

// Stopwatch readings are times of day; the calibrated base moves them onto the occultations' day,
// and the fixation column shows the reading as it was typed.
TEST(MatchFixationsTest, ComparesShiftedReadingsAndShowsThemAsTyped)
{
    TEventQueue events;
    events.Add(std::make_unique<TEvent>(At(5000), At(7000)));
    TTimeList readings;
    readings.Add(EncodeTime(10, 0, 0, 300));
    readings.Add(EncodeTime(10, 0, 2, 100));
    readings.Add(EncodeTime(10, 0, 9, 0));
    // The base adds five seconds as well as the date: the reading 10:00:00.30 is compared as
    // 10:00:05.30, which is 0.30 after the start. The third becomes 10:00:14.00, past the window
    // of the end at 10:00:07.00, and is left as an extra.
    const TDateTime base = Day + Seconds(5);

    std::vector<TRow> rows;
    TEventQueueEnumerator eventCursor(events);
    TTimeListEnumerator readingCursor(readings);
    eventCursor.MoveNext();
    readingCursor.MoveNext();
    int row = 0;
    MatchFixations(
        eventCursor, readingCursor, [](TDateTime t) { return FormatClockTime(t, TwoDigits); },
        [base](TDateTime t) { return base + t; },
        [&rows](int &r, const std::string &c0, const std::string &c1, const std::string &c2,
            const std::string &c3, const std::string &c4) {
            ++r;
            rows.push_back({ c0, c1, c2, c3, c4 });
        },
        row, TwoDigits);

    const std::vector<TRow> expected = {
        StartCounted("10:00:05.00", "10:00:00.30", "00.30"),
        EndCounted("10:00:07.00", "10:00:02.10", "00.10"),
        Extra("10:00:09.00"),
    };
    EXPECT_EQ(rows, expected);
}

// A moment as the millisecond clock stamps it: the date plus the time of day of a millisecond.
TDateTime Stamped(int msOfDay)
{
    return EncodeDateTime(2024, 5, 14, msOfDay / 3'600'000, msOfDay / 60'000 % 60,
        msOfDay / 1000 % 60, msOfDay % 1000);
}

// Both moments from the millisecond clock: a fixation 1000 ms after its edge is a full second
// late wherever in the day the edge falls, and one 999 ms after it counts.
TEST(MatchFixationsTest, AFullSecondAfterAnEdgeNeverCounts)
{
    constexpr int edges = 1000;
    constexpr int occultationMs = 2000;
    // Gives 86 396 ms between starts. The last start is 86 310 603 ms, and its latest fixation
    // comes 3000 ms later, still within the day.
    constexpr int spacingMs = (86'400'000 - 2 * occultationMs) / edges;
    struct TDelays
    {
        int FStart;
        int FEnd;
        std::vector<std::string> FCounted; //!< "Зачтено" and "Ошибка" of each row
    };
    // Each pair puts one edge a full second late and the other just inside its window. In the
    // first, the start is missed, its fixation becomes an extra row and the end counts; the second
    // is the reverse.
    const TDelays delays[] = {
        { 1000, 999, { No, No, Yes + "01.00" } },
        { 999, 1000, { Yes + "01.00", No, No } },
    };

    std::vector<std::string> wrong;
    for (int i = 0; i < edges; ++i) {
        // The milliseconds of the edge vary as well as its hour.
        const int start = i * spacingMs + i % 1000;
        const int end = start + occultationMs;
        for (const TDelays &d : delays) {
            TRunData run;
            run.FEvents.Add(std::make_unique<TEvent>(Stamped(start), Stamped(end)));
            run.FFixations.Add(Stamped(start + d.FStart));
            run.FFixations.Add(Stamped(end + d.FEnd));
            int row = 0;
            std::vector<std::string> counted;
            for (const TWrittenRow &written : MatchKeyboard(run, row)) {
                counted.push_back(written.FTexts[3] + written.FTexts[4]);
            }
            // Failures are gathered instead of reported one by one, so a broken comparison yields
            // one message with the number of wrong matches and the first of them.
            if (counted != d.FCounted) {
                wrong.push_back(FormatClockTime(Stamped(start), TwoDigits) + " +"
                    + std::to_string(d.FStart) + "/+" + std::to_string(d.FEnd) + " ms");
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " edges matched wrongly, the first "
                               << (wrong.empty() ? "" : wrong.front());
}

class StatisticsTest : public testing::Test
{
protected:
    // The title pass, the keyboard matching into the grid, then the statistics.
    void Compute(const std::vector<std::pair<int, int>> &occultations,
        const std::vector<int> &fixations, char separator = '.')
    {
        FGrid.TitlePass();
        FRow = 0;
        const auto run = MakeRun(occultations, fixations);
        TEventQueueEnumerator events(run->FEvents);
        TTimeListEnumerator moments(run->FFixations);
        events.MoveNext();
        moments.MoveNext();
        MatchFixations(
            events, moments, [](TDateTime t) { return FormatClockTime(t, TwoDigits); },
            [](TDateTime t) { return t; }, FGrid.Adder(), FRow, TwoDigits);
        FGrid.AddStatistics(FRow, separator);
    }

    // This is the statistics row only if one was added; otherwise it is the last matched row.
    TRow LastRow() const { return FGrid.Row(FRow); }

    TPlainGrid FGrid;
    int FRow = 0;
};

const std::vector<std::pair<int, int>> OneOccultation = { { 0, 2000 } };

TEST_F(StatisticsTest, MeanAndSampleDeviationOfTwoDelays)
{
    // Delays 0.30 and 0.20 have the mean 0.25. The deviation divides by n - 1: the square root of
    // (0.0025 + 0.0025) / 1 is 0.0707, shown as 0.071.
    Compute(OneOccultation, { 300, 2200 });
    EXPECT_EQ(FRow, 3);
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0.25", "СКО:", "0.071", "" }));

    Compute(OneOccultation, { 300, 2200 }, ',');
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0,25", "СКО:", "0,071", "" }));
}

TEST_F(StatisticsTest, NeedsTwoCountedDelays)
{
    Compute(OneOccultation, { 300 });
    EXPECT_EQ(FRow, 2) << "one counted delay gives no statistics row";

    // Row 2 holds the end edge, whose delay would be 0.20. The mark is set before the computation
    // and outlasts the title pass, which leaves only 0.30 to count.
    FGrid.SetCell(5, 2, "*");
    Compute(OneOccultation, { 300, 2200 });
    EXPECT_EQ(FRow, 2) << "two delays of which one is excluded give no statistics row";
}

TEST_F(StatisticsTest, LeavesMarkedRowsOut)
{
    const std::vector<std::pair<int, int>> two = { { 0, 2000 }, { 5000, 7000 } };
    const std::vector<int> fixations = { 300, 2200, 5800, 7100 };

    // Row 3 holds the delay 0.80. Without it 0.30, 0.20 and 0.10 remain, with mean 0.20 and
    // deviation 0.100.
    FGrid.SetCell(5, 3, "x"); // any text marks a row
    Compute(two, fixations);
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0.20", "СКО:", "0.100", "" }));

    FGrid.SetCell(5, 3, "");
    // All four delays now count: the mean is 1.40 / 4 = 0.35, and the squared differences sum to
    // 0.29, so the deviation is the root of 0.29 / 3, or 0.311.
    Compute(two, fixations);
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0.35", "СКО:", "0.311", "" }));
}

// A delay shown as 01.00 reads back as 1; the title row and blank rows left from a longer earlier
// computation are not read.
TEST_F(StatisticsTest, ReadsTheDelaysAsShown)
{
    FGrid.EnsureRowCount(9);
    // A leftover delay far below the new rows; the title pass has to blank it before the
    // statistics read the column.
    FGrid.SetCell(4, 8, "5.00");
    FGrid.SetCell(5, 0, "*");
    Compute(OneOccultation, { 999, 2000 });
    // The deviation tells the two readings apart: 1.00 and 0.00 give 0.707, whereas the unrounded
    // 0.999 would give 0.706. The mean would show 0.50 either way.
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0.50", "СКО:", "0.707", "" }));
    EXPECT_EQ(FGrid.Row(8), (TRow { "", "", "", "", "" }));
    EXPECT_EQ(FGrid.RowCount(), 10);
}

// Delays of 00.10 and 00.15 have the mean 0.125: a half, rounded up as a person rounds it.
TEST_F(StatisticsTest, AMeanOnAHalfRoundsAwayFromZero)
{
    // Rounding halves to even would give 0.12 here.
    Compute(OneOccultation, { 100, 2150 });
    EXPECT_EQ(LastRow(), (TRow { "Ср. знач.:", "0.13", "СКО:", "0.035", "" }));
}

// The unit of FValue depends on the suite: days as a TDateTime for clock times, seconds for time
// differences.
struct TTextCase
{
    const char *FName;
    double FValue;
    const char *FText;
};

std::string CaseName(const testing::TestParamInfo<TTextCase> &info)
{
    return info.param.FName;
}

class ClockTimeTest : public testing::TestWithParam<TTextCase>
{ };

TEST_P(ClockTimeTest, Text)
{
    EXPECT_EQ(FormatClockTime(GetParam().FValue, TwoDigits), GetParam().FText);
}

// The value is rounded to a millisecond first and then cut to hundredths. So .429 shows as .42,
// but 36000.9996 s becomes 36001.000 and shows the next second. Rounding up at the end of the day
// wraps to midnight, and the date never shows.
const TTextCase ClockTimeCases[] = {
    { "Noon", Day + 0.5, "12:00:00.00" },
    { "NoonOfAnotherDay", EncodeDate(1999, 12, 31) + 0.5, "12:00:00.00" },
    { "Morning", Day + EncodeTime(9, 5, 7, 429), "09:05:07.42" },
    { "HundredthsTruncated", Day + Seconds(36000.999), "10:00:00.99" },
    { "MillisecondRoundedFirst", Day + Seconds(36000.9996), "10:00:01.00" },
    { "RoundsOverMidnight", Day + Seconds(86399.9996), "00:00:00.00" },
};
INSTANTIATE_TEST_SUITE_P(Cases, ClockTimeTest, testing::ValuesIn(ClockTimeCases), CaseName);

class TimeDiffTest : public testing::TestWithParam<TTextCase>
{ };

TEST_P(TimeDiffTest, Text)
{
    EXPECT_EQ(FormatTimeDiff(Seconds(GetParam().FValue), TwoDigits), GetParam().FText);
}

const TTextCase TimeDiffCases[] = {
    { "Zero", 0, "00.00" },
    { "Quarter", 0.25, "00.25" },
    { "RoundsUpToASecond", 0.999, "01.00" },
    { "RoundsUpToAMinute", 59.996, "01:00.00" },
    { "MinutesAndSeconds", 65.3, "01:05.30" },
    { "HoursWithoutLeadingZero", 3725, "1:02:05.00" },
    { "TenHours", 36000, "10:00:00.00" },
    { "Negative", -0.5, "-00.50" },
    { "NegativeMinutes", -65.3, "-01:05.30" },
    { "NoSignWhenRoundedToZero", -0.004, "00.00" },
    { "NegativeZero", -0.0, "00.00" },
    // 2 592 000 000 hundredths: past the range of a 32-bit count.
    { "ThreeHundredDays", 300 * SecsPerDay, "7200:00:00.00" },
    { "MinusThreeHundredDays", -300 * SecsPerDay, "-7200:00:00.00" },
};
INSTANTIATE_TEST_SUITE_P(Cases, TimeDiffTest, testing::ValuesIn(TimeDiffCases), CaseName);

TEST(TwoDigitsTest, PadsOneDigit)
{
    EXPECT_EQ(TwoDigits[0], "00");
    EXPECT_EQ(TwoDigits[7], "07");
    EXPECT_EQ(TwoDigits[10], "10");
    EXPECT_EQ(TwoDigits[99], "99");
}

} // namespace
