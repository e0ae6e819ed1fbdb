// Filling a result grid row by row, as the result pages do after a long series of runs.
#include "widgets/StringGrid.h"

#include "bench/QtBenchmarkMain.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Grows the grid one row at a time and writes five cells into each new row.
void FillRows(TStringGrid &grid, int rows)
{
    const QString texts[] = { "10:00:00.00", "10:00:02.00", "10:00:00.30", "(да)", "00.30" };
    for (int row = 1; row <= rows; ++row) {
        if (row >= grid.RowCount())
            grid.SetRowCount(row + 1);
        for (int col = 0; col < 5; ++col)
            grid.SetCells(col, row, texts[col]);
    }
}

void BM_FillShownResultGrid(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TStringGrid grid;
        grid.SetColCount(6);
        grid.SetColWidthsText("87,98,92,95,54,20");
        grid.SetDefaultRowHeight(18);
        grid.resize(460, 400);
        grid.show();
        FillRows(grid, rows);
        QCoreApplication::processEvents(); // the repaint that follows
        benchmark::DoNotOptimize(grid.Cells(4, rows));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillShownResultGrid)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The title pass of every computation: clear five columns, write the titles.
void BM_TitlePassOnFullGrid(benchmark::State &state)
{
    TStringGrid grid;
    grid.SetColCount(6);
    grid.show();
    FillRows(grid, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int col = 0; col < 5; ++col) {
            grid.ClearColumn(col);
            grid.SetCells(col, 0, "Начало");
        }
        FillRows(grid, static_cast<int>(state.range(0)));
    }
}
BENCHMARK(BM_TitlePassOnFullGrid)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksInQtApplication(argc, argv);
}
