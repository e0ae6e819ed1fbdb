// The stopwatch panel: typing calibration pairs and readings into their grids, the grids' row
// commands, the clock window, and the stopwatch results computed from the grids.
#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "core/ListOfDouble.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "ui/SampleTimer.h"
#include "ui/Unit1Analysis.h"
#include "widgets/Dialogs.h"

#include <QMenu>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Character positions of the fields of a time text: HH:MM:SS.fraction.
constexpr int HoursAt = 0;
constexpr int MinutesAt = 3;
constexpr int SecondsAt = 6;
constexpr int FractionAt = 9;
constexpr int FieldWidth = 2;

constexpr int MaxHours = 23;
constexpr int MaxMinutes = 59;
constexpr int MaxSeconds = 59;

constexpr int MillisecondsWidth = 3;
constexpr int HundredthsWidth = 2;

constexpr int MarksColumn = 2;
constexpr int CalibrationColumns = 2;
constexpr int CalibrationColumnsWithMarks = 3;

// A pair's distance from the calibration offset, in calibration deviations, from which it is
// marked doubtful ("?") and wrong ("*").
constexpr double DoubtfulPairDeviations = 0.8;
constexpr double WrongPairDeviations = 1.5;

// An edit shows digits and blanks only, whatever it was given, so a field always reads; the
// fallback keeps the handlers total all the same.
int EntryField(const QString &text, int at, int width)
{
    bool ok = false;
    const int value = text.mid(at, width).toInt(&ok);
    return ok ? value : 0;
}

// The change of a time entry edit: limited to a valid time of day and stored in the grid's
// current row, with a spare row kept below the row being typed into.
void StoreTimeEntry(TMaskEdit &edit, TStringGrid &grid, int col, int fractionWidth)
{
    if (edit.Tag() > 0) {
        // A row being loaded into the edit; storing it would overwrite the row still current.
        edit.SetTag(edit.Tag() - 1);
        return;
    }

    QString text = edit.Text();
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    const int selStart = edit.SelStart();
    const int selLength = edit.SelLength();

    const int hours = EntryField(text, HoursAt, FieldWidth);
    const int minutes = EntryField(text, MinutesAt, FieldWidth);
    const int seconds = EntryField(text, SecondsAt, FieldWidth);
    const int fraction = EntryField(text, FractionAt, fractionWidth);
    if (hours > MaxHours || minutes > MaxMinutes || seconds > MaxSeconds) {
        const QChar zero = QLatin1Char('0');
        text = PadLeft(QString::number(std::min(hours, MaxHours)), FieldWidth, zero)
            + QLatin1Char(':')
            + PadLeft(QString::number(std::min(minutes, MaxMinutes)), FieldWidth, zero)
            + QLatin1Char(':')
            + PadLeft(QString::number(std::min(seconds, MaxSeconds)), FieldWidth, zero)
            + QLatin1Char('.') + PadLeft(QString::number(fraction), fractionWidth, zero);
        // Stores the limited text through a nested run of this handler.
        edit.SetText(text);
        edit.SetSelStart(selStart);
        edit.SetSelLength(selLength);
    }

    // The title row holds the titles, never an entry.
    if (grid.Row() > 0) {
        grid.SetCells(col, grid.Row(), text);
    }
    if (grid.Row() == grid.RowCount() - 1) {
        grid.SetRowCount(grid.RowCount() + 1);
    }
}

// Shows a grid text in the edit without storing it back.
void LoadTimeEntry(TMaskEdit &edit, const QString &text)
{
    edit.SetTag(1);
    edit.SetText(text);
    // The text may have been what the edit showed already: then no change used the count up.
    edit.SetTag(0);
}

// Enter moves the focus on, Shift+Enter elsewhere; other keys are the edit's.
void FocusOnEnter(int &key, Qt::KeyboardModifiers shift, QWidget &onEnter, QWidget &onShiftEnter)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return;
    }
    if (shift & Qt::ShiftModifier) {
        onShiftEnter.setFocus();
    } else {
        onEnter.setFocus();
    }
    key = 0;
}

// Opens the grid's own menu at the right-clicked point, after the row and column under it have
// been selected in the order the grid needs; a point in no cell does nothing.
void OpenRowMenu(TStringGrid &grid, QMenu &menu, const QPoint &mousePos, bool rowFirst)
{
    int col = -1;
    int row = -1;
    grid.MouseToCell(mousePos, col, row);
    if (col < 0 || row < 0) {
        return;
    }
    if (rowFirst) {
        grid.SetRow(row);
        grid.SetCol(col);
    } else {
        grid.SetCol(col);
        grid.SetRow(row);
    }
    menu.popup(grid.mapToGlobal(mousePos));
}

// Moves the entries below the current row up by one, over every column the grid has now (a
// hidden column keeps its texts); the last row becomes empty.
void DeleteCurrentEntry(TStringGrid &grid)
{
    const int current = grid.Row();
    if (current < 1) {
        // The title row is not an entry; deleting it would lose the titles.
        return;
    }
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    for (int row = current; row < rows - 1; ++row) {
        for (int col = 0; col < cols; ++col) {
            grid.SetCells(col, row, grid.Cells(col, row + 1));
        }
    }
    for (int col = 0; col < cols; ++col) {
        grid.SetCells(col, rows - 1, QString());
    }
}

void ClearEntries(TStringGrid &grid)
{
    const int cols = grid.ColCount();
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 0; col < cols; ++col) {
            grid.SetCells(col, row, QString());
        }
    }
}

// A stored time text as a time of day in days; fractionDivisor is 1000 for milliseconds and 100
// for hundredths. A field that is not a number raises EConvertError.
TDateTime ReadTimeCell(const QString &text, double fractionDivisor, int fractionWidth)
{
    const auto field
        = [&text](int at, int width) { return StrToInt(text.mid(at, width).toStdString()); };
    const int hours = field(HoursAt, FieldWidth);
    const int minutes = field(MinutesAt, FieldWidth);
    const int seconds = field(SecondsAt, FieldWidth);
    const int fraction = field(FractionAt, fractionWidth);
    return (((fraction / fractionDivisor + seconds) / 60 + minutes) / 60 + hours) / 24;
}

TDateTime ReadComputerTime(const QString &text)
{
    return ReadTimeCell(text, 1000, MillisecondsWidth);
}

TDateTime ReadStopwatchReading(const QString &text)
{
    return ReadTimeCell(text, 100, HundredthsWidth);
}

QString CalibrationMark(double difference, double offset, double deviation)
{
    const double distance = std::fabs(offset - difference);
    if (distance < DoubtfulPairDeviations * deviation) {
        return QString();
    }
    if (distance < WrongPairDeviations * deviation) {
        return QStringLiteral("?");
    }
    return QStringLiteral("*");
}

//! The calibration offset and deviation, in days.
struct TCalibration
{
    double FOffset = 0;
    double FDeviation = 0;
};

// As the warning and the table's last row give it.
std::string DeviationText(double deviation, char decimalSeparator)
{
    return FormatFixed(deviation * SecsPerDay, 3, decimalSeparator);
}

// Within one second the marks column hides; beyond it every pair gets its mark and the user is
// told to check them.
void MarkCalibrationPairs(TStringGrid &calibration, const TListOfDouble &differences,
    const std::vector<int> &pairRows, const TCalibration &result, char decimalSeparator)
{
    if (result.FDeviation * SecsPerDay <= 1.0) {
        calibration.SetColCount(CalibrationColumns);
        return;
    }
    calibration.SetColCount(CalibrationColumnsWithMarks);
    for (int i = 0; i < differences.Count(); ++i) {
        calibration.SetCells(MarksColumn, pairRows[static_cast<size_t>(i)],
            CalibrationMark(differences.GetItem(i), result.FOffset, result.FDeviation));
    }
    const QString warning
        = QStringLiteral("При калибровке, вероятно, была допущена ошибка, поскольку погрешность "
                         "калибровки велика (%1 сек).\r\nРекомендуется вернуться на страницу "
                         "калибровки и проверить отмеченные значения.");
    MessageBoxInformation(
        warning.arg(QString::fromStdString(DeviationText(result.FDeviation, decimalSeparator))));
}

// Every row with both cells is a pair: computer time minus stopwatch reading. Nothing without a
// pair; the marks only with more than one.
std::optional<TCalibration> Calibrate(TStringGrid &calibration, char decimalSeparator)
{
    TListOfDouble differences;
    std::vector<int> pairRows;
    for (int r = 1; r < calibration.RowCount(); ++r) {
        const QString computerTime = calibration.Cells(0, r);
        const QString stopwatchTime = calibration.Cells(1, r);
        if (computerTime.isEmpty() || stopwatchTime.isEmpty()) {
            continue;
        }
        double difference = ReadComputerTime(computerTime) - ReadStopwatchReading(stopwatchTime);
        // Times of day: a pair on the other side of midnight from the first lies a day away.
        if (differences.Count() > 0) {
            difference += std::round(differences.GetItem(0) - difference);
        }
        differences.Add(difference);
        pairRows.push_back(r);
    }
    if (differences.Count() == 0) {
        return std::nullopt;
    }

    const TMeanAndDeviation statistics = MeanAndDeviation(differences);
    const TCalibration result { statistics.FMean, statistics.FDeviation };
    if (differences.Count() > 1) {
        MarkCalibrationPairs(calibration, differences, pairRows, result, decimalSeparator);
    }
    return result;
}

// Readings are times of day; the calibration dates them on the day the results are computed.
// A run on an earlier day, or one that crossed midnight, must be dated by the recorded
// occultations instead: the whole days that bring the earliest reading nearest to an
// occultation's start. Runs of other days and hours may still be in the list, so every start is
// tried and the one the reading comes closest to decides. All readings take the same days, so
// their order and spacing stay as timed.
double DaysToOccultations(TDateTime firstShiftedReading, const TEventQueue &events)
{
    double days = 0;
    double nearest = std::numeric_limits<double>::infinity();
    TEventQueueEnumerator event(events);
    while (event.MoveNext()) {
        const TDateTime start = event.Current()->FStartTime;
        const double shift = std::round(start - firstShiftedReading);
        const double distance = std::fabs(start - (firstShiftedReading + shift));
        if (distance < nearest) {
            nearest = distance;
            days = shift;
        }
    }
    return days;
}

// The readings as times of day, ascending.
void ReadReadings(const TStringGrid &readings, TTimeList &times)
{
    for (int r = 1; r < readings.RowCount(); ++r) {
        const QString reading = readings.Cells(0, r);
        if (!reading.isEmpty()) {
            times.Add(ReadStopwatchReading(reading));
        }
    }
    times.Sort();
}

// What every reading is shifted by: today plus the offset, moved by whole days onto the run.
TDateTime ReadingsBase(
    TDateTime today, double offset, const TTimeList &times, const TEventQueue &events)
{
    TDateTime base = today + offset;
    if (times.Count() > 0) {
        base += DaysToOccultations(base + times.Item(0), events);
    }
    return base;
}

// The fixation column shows each reading as typed; the edges meet it shifted by base.
void MatchReadings(const TEventQueue &events, const TTimeList &times, TDateTime base,
    const TRowAdder &addRow, int &row)
{
    TEventQueueEnumerator event(events);
    TTimeListEnumerator reading(times);
    event.MoveNext();
    reading.MoveNext();
    MatchFixations(
        event, reading, [](TDateTime timeOfDay) { return FormatClockTime(timeOfDay, TwoDigits); },
        [base](TDateTime timeOfDay) { return base + timeOfDay; }, addRow, row, TwoDigits);
}

} // namespace

QString PadLeft(const QString &text, int width, QChar fill)
{
    if (text.size() >= width) {
        return text;
    }
    return QString(width - text.size(), fill) + text;
}

void TMainForm::meTimerSysTimeChange()
{
    StoreTimeEntry(*ui->meTimerSysTime, *ui->sgTimerCalibration, 0, MillisecondsWidth);
}

void TMainForm::meTimeFixTimeChange()
{
    StoreTimeEntry(*ui->meTimeFixTime, *ui->sgTimerCalibration, 1, HundredthsWidth);
}

void TMainForm::meTimerResultChange()
{
    StoreTimeEntry(*ui->meTimerResult, *ui->sgTimerResults, 0, HundredthsWidth);
}

void TMainForm::sgTimerCalibrationSelectCell(int ACol, int ARow, bool &CanSelect)
{
    CanSelect = true;
    LoadTimeEntry(*ui->meTimerSysTime, ui->sgTimerCalibration->Cells(0, ARow));
    LoadTimeEntry(*ui->meTimeFixTime, ui->sgTimerCalibration->Cells(1, ARow));
    if (ACol == 0) {
        ui->meTimerSysTime->setFocus();
    } else if (ACol == 1) {
        ui->meTimeFixTime->setFocus();
    }
}

void TMainForm::sgTimerResultsSelectCell(int, int ARow, bool &CanSelect)
{
    CanSelect = true;
    LoadTimeEntry(*ui->meTimerResult, ui->sgTimerResults->Cells(0, ARow));
    ui->meTimerResult->setFocus();
}

void TMainForm::meTimerSysTimeKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    FocusOnEnter(Key, Shift, *ui->meTimeFixTime, *ui->sgTimerCalibration);
}

void TMainForm::meTimeFixTimeKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    FocusOnEnter(Key, Shift, *ui->sgTimerCalibration, *ui->meTimerSysTime);
}

void TMainForm::meTimerResultKeyPress(QChar &Key)
{
    if (Key != QLatin1Char('\r')) {
        return;
    }
    TStringGrid &grid = *ui->sgTimerResults;
    grid.setFocus();
    if (grid.Row() != grid.RowCount() - 1) {
        // Selecting the next row loads it and gives the focus back to the edit.
        grid.SetRow(grid.Row() + 1);
    }
    Key = QChar();
}

void TMainForm::sgTimerCalibrationContextPopup(const QPoint &mousePos)
{
    OpenRowMenu(*ui->sgTimerCalibration, *menuTimerCalibrationManipulator, mousePos, true);
}

void TMainForm::sgTimerResultsContextPopup(const QPoint &mousePos)
{
    OpenRowMenu(*ui->sgTimerResults, *menuTimerResultManipulator, mousePos, false);
}

void TMainForm::N1Click()
{
    DeleteCurrentEntry(*ui->sgTimerResults);
}

void TMainForm::N2Click()
{
    DeleteCurrentEntry(*ui->sgTimerCalibration);
}

void TMainForm::J1Click()
{
    ClearEntries(*ui->sgTimerResults);
}

void TMainForm::N3Click()
{
    ClearEntries(*ui->sgTimerCalibration);
}

void TMainForm::Button4Click()
{
    // Destroys itself when it closes.
    auto *clock = new TWSampleTimer(this);
    clock->exec();
}

void TMainForm::ShowStopwatchResults()
{
    TStringGrid &summary = *ui->sgTimerSummary;
    const char decimalSeparator = LocaleDecimalSeparator();
    const TRowAdder addRow = [this](int &row, const std::string &c0, const std::string &c1,
                                 const std::string &c2, const std::string &c3,
                                 const std::string &c4) { AddSummaryRow(row, c0, c1, c2, c3, c4); };

    ResultTitlePass(summary);
    int row = 0;
    const std::optional<TCalibration> calibration
        = Calibrate(*ui->sgTimerCalibration, decimalSeparator);
    if (!calibration) {
        AddSummaryRow(row, "", "", "Нет калибровки", "", "");
        return;
    }

    const TDateTime today = Date();
    TTimeList times;
    ReadReadings(*ui->sgTimerResults, times);
    // A run may be appending occultations meanwhile.
    const std::unique_ptr<TEventQueue> events = EventQueue->Copy();
    MatchReadings(
        *events, times, ReadingsBase(today, calibration->FOffset, times, *events), addRow, row);

    AddStatisticsRow([&summary] { return summary.RowCount(); },
        [&summary](int col, int r) { return summary.Cells(col, r).toStdString(); }, addRow, row,
        decimalSeparator);
    AddSummaryRow(
        row, "СКО калибр", DeviationText(calibration->FDeviation, decimalSeparator), "", "", "");
}

void TMainForm::TabSheet6Show()
{
    ShowStopwatchResults();
}
