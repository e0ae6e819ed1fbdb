/*
 * Fills the result grids and lets single rows be marked as excluded. Showing the page raises the
 * panel of the selected time source and recomputes its results, which are written into the grid as
 * text by way of AddResultRow. The statistics row is then computed from that text, so the rows
 * have to be in place first. The grid itself holds the exclusion marks: a menu click writes or
 * removes one, and the whole table is computed again around it.
 */
#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "ui/Unit1Analysis.h"
#include "widgets/Dialogs.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

constexpr int DelayColumn = 4;
// AddResultRow fills columns 0 to 4 only, so writing a result row leaves its mark as it was.
constexpr int MarkColumn = 5;

const QString ExclusionMark = QStringLiteral("*");

} // namespace

// Prepares a grid for a new computation. The grid's last column is neither cleared nor titled:
// with six columns the loop ends at column 4, and the marks in column 5 outlive the recomputation.
void TMainForm::ResultTitlePass(TStringGrid &grid)
{
    const int titledColumns
        = std::min(grid.ColCount() - 1, static_cast<int>(ResultColumnTitles.size()) - 1);
    for (int col = 0; col < titledColumns; ++col) {
        grid.ClearColumn(col);
        grid.SetCells(col, 0, QString::fromUtf8(ResultColumnTitles[static_cast<size_t>(col)]));
    }
}

// Grows the grid when needed and never shrinks it: row 7 in a grid of 5 rows makes it 8 rows.
void TMainForm::EnsureRowCount(TStringGrid &grid, int row)
{
    if (row >= grid.RowCount())
        grid.SetRowCount(row + 1);
}

// Moves row on before writing, so a caller starts with 0, the title row, and the first result
// lands in row 1. Afterwards row is the last row written, ready for the next call.
void TMainForm::AddResultRow(TStringGrid &grid, int &row, const std::string &c0,
    const std::string &c1, const std::string &c2, const std::string &c3, const std::string &c4)
{
    ++row;
    EnsureRowCount(grid, row);
    grid.SetCells(0, row, QString::fromStdString(c0));
    grid.SetCells(1, row, QString::fromStdString(c1));
    grid.SetCells(2, row, QString::fromStdString(c2));
    grid.SetCells(3, row, QString::fromStdString(c3));
    grid.SetCells(4, row, QString::fromStdString(c4));
}

void TMainForm::AddKeyboardRow(int &row, const std::string &c0, const std::string &c1,
    const std::string &c2, const std::string &c3, const std::string &c4)
{
    AddResultRow(*ui->sgKeyboard, row, c0, c1, c2, c3, c4);
}

void TMainForm::AddSummaryRow(int &row, const std::string &c0, const std::string &c1,
    const std::string &c2, const std::string &c3, const std::string &c4)
{
    AddResultRow(*ui->sgTimerSummary, row, c0, c1, c2, c3, c4);
}

void TMainForm::TabSheet3Show()
{
    const int source = ui->eventTimeSource->ItemIndex();
    // FormCreate fills the panels; the group always has a selection.
    if (source >= 0 && source < static_cast<int>(FSourcePanels.size())
        && FSourcePanels[static_cast<size_t>(source)]) {
        QWidget *front = FSourcePanels[static_cast<size_t>(source)];
        front->raise();
        // A panel beneath stays where it is, and its sub-pages keep coming into view with this
        // page, but it takes neither the focus nor keys: what is typed reaches what is seen.
        for (QWidget *panel : FSourcePanels) {
            if (panel)
                panel->setEnabled(panel == front);
        }
    }
    // Opening this page has shown the stopwatch panel's current sub-page first; when that is
    // "Таблица", its own handler has just computed the table, and a second run would repeat
    // its messages.
    if (source == StopwatchSource && ui->pagesTimer->currentWidget() == ui->TabSheet6)
        return;
    ShowResults(source);
}

void TMainForm::ShowResults(int source)
{
    switch (source) {
    case KeyboardSource:
        ShowKeyboardResults();
        break;
    case ComKeySource:
        ShowComKeyResults();
        break;
    case StopwatchSource:
        ShowStopwatchResults();
        break;
    default:
        break;
    }
}

void TMainForm::ShowKeyboardResults()
{
    TStringGrid &grid = *ui->sgKeyboard;
    ResultTitlePass(grid);
    int row = 0;

    // The trial thread and the pipe reader may be appending: walk snapshots, so that no lock is
    // held while the grid is written.
    const std::unique_ptr<TEventQueue> events = EventQueue->Copy();
    const std::unique_ptr<TTimeList> fixations = FixationTimes->Copy();
    TEventQueueEnumerator eventCursor(*events);
    TTimeListEnumerator fixationCursor(*fixations);
    // Puts both cursors on their first entry, where MatchFixations takes them over; a cursor still
    // not valid after this has an empty list. With both empty, the grid keeps just its titles.
    eventCursor.MoveNext();
    fixationCursor.MoveNext();
    if (!eventCursor.IsValid() && !fixationCursor.IsValid())
        return;

    const TRowAdder addRow = [this](int &r, const std::string &c0, const std::string &c1,
                                 const std::string &c2, const std::string &c3,
                                 const std::string &c4) { AddKeyboardRow(r, c0, c1, c2, c3, c4); };
    // Keyboard fixations are compared at their recorded moment, unlike stopwatch readings, which
    // are shifted by the calibration first.
    MatchFixations(
        eventCursor, fixationCursor,
        [](TDateTime moment) { return FormatClockTime(moment, TwoDigits); },
        [](TDateTime moment) { return moment; }, addRow, row, TwoDigits);
    AddStatisticsRow([&grid] { return grid.RowCount(); },
        [&grid](int col, int r) { return grid.Cells(col, r).toStdString(); }, addRow, row,
        LocaleDecimalSeparator());
}

void TMainForm::ShowComKeyResults()
{
    ShowMessage(QStringLiteral("com key"));
}

// Drops the fixations but leaves the recorded events in EventQueue. Marks belong to row numbers,
// not to events, so old ones would otherwise stay on rows that later hold other results.
void TMainForm::ResetEventsClick()
{
    FixationTimes->Clear();
    ui->sgKeyboard->ClearColumn(MarkColumn);
    ShowKeyboardResults();
}

// Offers only the action that changes the row's state, and only for a row with a delay.
void TMainForm::PopupResultMenu(
    TStringGrid &grid, QMenu &menu, QAction &exclude, QAction &include, const QPoint &mousePos)
{
    int col = -1;
    int row = -1;
    grid.MouseToCell(mousePos, col, row);
    // A keyboard request brings no point inside a cell.
    if (row < 0 || grid.Cells(DelayColumn, row).isEmpty())
        return;
    const bool marked = !grid.Cells(MarkColumn, row).isEmpty();
    QAction &offered = marked ? include : exclude;
    QAction &other = marked ? exclude : include;
    other.setVisible(false);
    offered.setVisible(true);
    // The click handler receives no arguments and popup() returns at once, so the action itself
    // carries the row to SetExclusionMark.
    offered.setData(row);
    menu.popup(grid.mapToGlobal(mousePos));
}

// Relies on the row PopupResultMenu stored in the action. An empty mark takes the exclusion back.
void TMainForm::SetExclusionMark(TStringGrid &grid, const QAction &item, const QString &mark)
{
    grid.SetCells(MarkColumn, item.data().toInt(), mark);
}

void TMainForm::sgKeyboardContextPopup(const QPoint &mousePos)
{
    PopupResultMenu(
        *ui->sgKeyboard, *menuKbdResult, *mnuCalcKbdExclude, *mnuCalcKbdInclude, mousePos);
}

void TMainForm::sgTimerSummaryContextPopup(const QPoint &mousePos)
{
    PopupResultMenu(*ui->sgTimerSummary, *menuTimerResult, *mnuCalcTrmCalcTrmExclude,
        *mnuCalcTrmCalcTrmInclude, mousePos);
}

void TMainForm::mnuCalcKbdExcludeClick()
{
    // The mark has to be in the grid before the results are computed again, since the statistics
    // read the grid's cells.
    SetExclusionMark(*ui->sgKeyboard, *mnuCalcKbdExclude, ExclusionMark);
    ShowKeyboardResults();
}

void TMainForm::mnuCalcKbdIncludeClick()
{
    SetExclusionMark(*ui->sgKeyboard, *mnuCalcKbdInclude, QString());
    ShowKeyboardResults();
}

// Recomputing also repeats the calibration, so its warning appears again if the deviation is above
// one second.
void TMainForm::mnuCalcTrmCalcTrmExcludeClick()
{
    SetExclusionMark(*ui->sgTimerSummary, *mnuCalcTrmCalcTrmExclude, ExclusionMark);
    ShowStopwatchResults();
}

void TMainForm::mnuCalcTrmCalcTrmIncludeClick()
{
    SetExclusionMark(*ui->sgTimerSummary, *mnuCalcTrmCalcTrmInclude, QString());
    ShowStopwatchResults();
}
