#pragma once
// The result analysis shared by the keyboard and the stopwatch results: the time texts of a
// result row, the matching of fixations to occultation edges and the statistics row. It works on
// plain data and writes through a row sink, so the main window only supplies its grids.

#include "core/Events.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"

#include <array>
#include <functional>
#include <string>

//! Titles of the result grid columns; the last column (exclusion marks) has none.
inline constexpr std::array<const char *, 6> ResultColumnTitles
    = { "Начало", "Окончание", "Фиксация", "Зачтено", "Ошибка", "" };

//! Clock text HH:MM:SS.cc of the moment's time of day; the hundredths are truncated after the
//! moment is rounded to the millisecond.
std::string FormatClockTime(TDateTime moment, const TTwoDigits &twoDigits);

//! A signed difference in days as SS.cc, MM:SS.cc or H:MM:SS.cc, rounded to hundredths (halves
//! to even). A difference that rounds to zero has no sign.
std::string FormatTimeDiff(double differenceInDays, const TTwoDigits &twoDigits);

class TListOfDouble;

//! The mean of a list of numbers and their sample standard deviation (divisor count - 1).
struct TMeanAndDeviation
{
    double FMean = 0;
    double FDeviation = 0;
};

//! The values summed in list order; the deviation is 0 for a single value. values is not empty.
TMeanAndDeviation MeanAndDeviation(const TListOfDouble &values);

//! Writes one result row: advances row, then puts the texts into columns 0 to 4 of that row.
using TRowAdder = std::function<void(int &row, const std::string &c0, const std::string &c1,
    const std::string &c2, const std::string &c3, const std::string &c4)>;

//! Matches fixations to the start and end of every occultation and writes one row per edge and
//! one per fixation that no edge takes. An edge takes the first fixation not before it when it
//! lies less than one second after the edge; a delay within a microsecond of one second is a
//! full second.
//!
//! Both cursors must already stand on their first element (moved once with MoveNext); the walk
//! leaves them past their last. The fixations must be ascending after shift. shift turns a list
//! value into the moment compared with the edges (the keyboard passes it through; the stopwatch
//! adds the calibrated base to a time of day); fixationText gives the "Фиксация" text of a list
//! value. Delays are FormatTimeDiff(shift(value) - edge).
void MatchFixations(TEventQueueEnumerator &events, TTimeListEnumerator &fixations,
    const std::function<std::string(TDateTime)> &fixationText,
    const std::function<TDateTime(TDateTime)> &shift, const TRowAdder &addRow, int &row,
    const TTwoDigits &twoDigits);

//! Appends the row of mean delay and sample standard deviation over the rows 1 to rowCount() - 1
//! whose column 5 is empty and whose column 4 reads as a number with a point. Nothing is written
//! with fewer than two such delays. cell(col, row) reads the grid that addRow writes.
void AddStatisticsRow(const std::function<int()> &rowCount,
    const std::function<std::string(int col, int row)> &cell, const TRowAdder &addRow, int &row,
    char decimalSeparator);
