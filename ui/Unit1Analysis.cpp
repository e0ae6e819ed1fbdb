/*
 * Turns occultation edges and fixations into result rows, then summarises the delays those rows
 * show. MatchFixations makes one forward pass over both cursors, formats moments and delays as
 * text and hands each row to the caller's sink. AddStatisticsRow runs afterwards and reads the
 * delays back from the grid, so it works with the hundredths shown and respects exclusion marks
 * set in the meantime. Nothing is kept between calls; the row counter belongs to the caller and is
 * passed through by reference.
 */
#include "ui/Unit1Analysis.h"

#include "core/ListOfDouble.h"
#include "platform/TextConv.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The window of an edge. Moments stamped a whole second apart differ from one second by their
// rounding to days alone, so a delay within a microsecond of it is a full second.
constexpr long double OneSecond = 1.0L / 86400.0L;
constexpr long double FullSecond = OneSecond - OneSecond / 1'000'000.0L;
constexpr long double HundredthsPerDay = 86400.0L * 100.0L;

// The index is not checked: callers pass remainders of 100 or 60, so it stays within 0 to 99.
const std::string &TwoDigitsOf(const TTwoDigits &twoDigits, int64_t value)
{
    return twoDigits[static_cast<size_t>(value)];
}

// The fixation cursor with the compared moment of its current value worked out once.
class TShiftedFixations
{
public:
    // The cursor must already stand on its first element, because the first moment is computed
    // here. Both arguments are kept by reference and must outlive this object.
    TShiftedFixations(
        TTimeListEnumerator &fixations, const std::function<TDateTime(TDateTime)> &shift)
        : FFixations(fixations), FShift(shift)
    {
        Update();
    }

    bool IsValid() const { return FFixations.IsValid(); }
    TDateTime Value() const { return FFixations.Current(); }
    TDateTime Moment() const { return FMoment; }
    void Advance()
    {
        FFixations.MoveNext();
        Update();
    }

private:
    void Update()
    {
        // Past the end FMoment keeps its last value, so IsValid must be asked before Moment.
        if (FFixations.IsValid()) {
            FMoment = FShift(FFixations.Current());
        }
    }

    TTimeListEnumerator &FFixations;
    const std::function<TDateTime(TDateTime)> &FShift;
    TDateTime FMoment = 0;
};

} // namespace

TMeanAndDeviation MeanAndDeviation(const TListOfDouble &values)
{
    const int n = values.Count();
    TListOfDoubleIterator value(values);
    double sum = 0;
    while (value.MoveNext()) {
        sum += value.Current();
    }
    TMeanAndDeviation result;
    result.FMean = sum / n;
    if (n > 1) {
        double q = 0;
        // The second pass needs the iterator rewound; without it q would stay 0. For 0.2 and 0.4
        // the mean is 0.3, q is 0.02 and the deviation about 0.141.
        value.Reset();
        while (value.MoveNext()) {
            const double d = result.FMean - value.Current();
            q += d * d;
        }
        result.FDeviation = std::sqrt(q / (n - 1));
    }
    return result;
}

std::string FormatClockTime(TDateTime moment, const TTwoDigits &twoDigits)
{
    TSystemTime time;
    DecodeTime(moment, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return ClockText(time, twoDigits);
}

std::string FormatTimeDiff(double differenceInDays, const TTwoDigits &twoDigits)
{
    // 64 bits, so that long differences do not wrap; beyond that the count is clamped and a
    // difference that is not a number counts as zero.
    constexpr long double largest = static_cast<long double>(std::numeric_limits<int64_t>::max());
    long double product = static_cast<long double>(differenceInDays) * HundredthsPerDay;
    if (std::isnan(product)) {
        product = 0;
    }
    product = std::fmax(-largest, std::fmin(product, largest));
    const int64_t count = std::llrint(product);

    const bool negative = count < 0;
    // Negating in unsigned arithmetic cannot overflow. The sign was taken from the rounded count,
    // so -0.004 s becomes 0 and shows as 00.00.
    uint64_t n = negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);

    // The text grows from right to left, each division leaving the next larger unit. 3723.45 s is
    // 372345 hundredths: .45, then 03.45, 02:03.45 and 1:02:03.45. Hours are not reduced, so they
    // may exceed 23.
    std::string text = "." + TwoDigitsOf(twoDigits, static_cast<int64_t>(n % 100));
    n /= 100;
    text = TwoDigitsOf(twoDigits, static_cast<int64_t>(n % 60)) + text;
    n /= 60;
    if (n != 0) {
        text = TwoDigitsOf(twoDigits, static_cast<int64_t>(n % 60)) + ":" + text;
        n /= 60;
        if (n != 0) {
            text = IntToStr(static_cast<int64_t>(n)) + ":" + text;
        }
    }
    if (negative) {
        text = "-" + text;
    }
    return text;
}

void MatchFixations(TEventQueueEnumerator &events, TTimeListEnumerator &fixations,
    const std::function<std::string(TDateTime)> &fixationText,
    const std::function<TDateTime(TDateTime)> &shift, const TRowAdder &addRow, int &row,
    const TTwoDigits &twoDigits)
{
    const std::string empty;
    const std::string counted = "(да)";
    const std::string notCounted = "(нет)";

    TShiftedFixations fixation(fixations, shift);

    const auto addExtraFixationsBefore = [&](TDateTime edge) {
        while (fixation.IsValid() && fixation.Moment() < edge) {
            addRow(row, empty, empty, fixationText(fixation.Value()), notCounted, empty);
            fixation.Advance();
        }
    };
    // The difference of two doubles is exact in extended precision.
    const auto takenBy = [&](TDateTime edge) {
        // Relies on addExtraFixationsBefore(edge) having run first: an earlier fixation would give
        // a negative difference and pass this test.
        return fixation.IsValid()
            && static_cast<long double>(fixation.Moment()) - static_cast<long double>(edge)
            < FullSecond;
    };
    const auto delayAfter
        = [&](TDateTime edge) { return FormatTimeDiff(fixation.Moment() - edge, twoDigits); };

    for (;;) {
        const TEvent *event = events.Current();
        // Without any occultation every fixation lies before the (missing) first start.
        const TDateTime start
            = event ? event->FStartTime : std::numeric_limits<TDateTime>::infinity();
        addExtraFixationsBefore(start);
        if (!event) {
            break;
        }

        const std::string startText = FormatClockTime(start, twoDigits);
        // The start has first claim, even on a fixation after the end. With start 10.0 s, end 10.4
        // s and a fixation at 10.6 s, the start takes it with delay 00.60 and the end goes
        // without.
        if (takenBy(start)) {
            addRow(
                row, startText, empty, fixationText(fixation.Value()), counted, delayAfter(start));
            fixation.Advance();
        } else {
            addRow(row, startText, empty, empty, notCounted, empty);
        }

        const TDateTime end = event->FEndTime;
        addExtraFixationsBefore(end);

        const std::string endText = FormatClockTime(end, twoDigits);
        if (takenBy(end)) {
            addRow(row, empty, endText, fixationText(fixation.Value()), counted, delayAfter(end));
            fixation.Advance();
        } else {
            addRow(row, empty, endText, empty, notCounted, empty);
        }

        if (!events.MoveNext()) {
            break;
        }
    }

    // Fixations left after the last end belong to no edge. After the exit for a missing event, the
    // infinite start has already used them up.
    while (fixation.IsValid()) {
        addRow(row, empty, empty, fixationText(fixation.Value()), notCounted, empty);
        fixation.Advance();
    }
}

void AddStatisticsRow(const std::function<int()> &rowCount,
    const std::function<std::string(int col, int row)> &cell, const TRowAdder &addRow, int &row,
    char decimalSeparator)
{
    constexpr int delayColumn = 4;
    constexpr int markColumn = 5;

    TListOfDouble delays;
    // Counted once before the summary row is added, so that row is not scanned. Row 0 holds the
    // titles.
    const int rows = rowCount();
    for (int r = 1; r < rows; ++r) {
        if (!cell(markColumn, r).empty()) {
            continue;
        }
        double delay = 0;
        if (ValDouble(cell(delayColumn, r), delay)) {
            delays.Add(delay);
        }
    }
    if (delays.Count() < 2) {
        return;
    }

    const TMeanAndDeviation statistics = MeanAndDeviation(delays);
    // Column 4 stays empty so that the summary does not itself read as a delay in a later pass
    // over the grid.
    addRow(row, "Ср. знач.:", FormatFixed(statistics.FMean, 2, decimalSeparator),
        "СКО:", FormatFixed(statistics.FDeviation, 3, decimalSeparator), "");
}
