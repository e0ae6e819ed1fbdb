// The result analysis at the size of a long training session: 10 000 occultations with two
// fixations each, alone and as the keyboard results page computes it into its grid.
#include "ui/Unit1Analysis.h"

#include "bench/QtBenchmarkMain.h"

#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "core/Events.h"
#include "platform/Clock.h"
#include "widgets/StringGrid.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int OccultationCount = 10000;

using TRowTexts = std::array<std::string, 6>;

struct TSession
{
    TEventQueue FEvents;
    TTimeList FFixations;
    TTwoDigits FTwoDigits;
};

// An occultation of 3 s every 10 s, its start fixed after 0.3 s and its end after 0.25 s.
void FillSession(TEventQueue &events, TTimeList &fixations)
{
    const TDateTime first = EncodeDateTime(2024, 5, 14, 8, 0, 0, 0);
    for (int i = 0; i < OccultationCount; ++i) {
        const TDateTime start = first + i * 10 / SecsPerDay;
        const TDateTime end = start + 3 / SecsPerDay;
        events.Add(std::make_unique<TEvent>(start, end));
        fixations.Add(start + 0.3 / SecsPerDay);
        fixations.Add(end + 0.25 / SecsPerDay);
    }
}

std::unique_ptr<TSession> MakeSession()
{
    auto session = std::make_unique<TSession>();
    FillTwoDigits(session->FTwoDigits);
    FillSession(session->FEvents, session->FFixations);
    return session;
}

void Match(const TSession &session, std::vector<TRowTexts> &rows, int &row)
{
    TEventQueueEnumerator events(session.FEvents);
    TTimeListEnumerator fixations(session.FFixations);
    events.MoveNext();
    fixations.MoveNext();
    const TTwoDigits &twoDigits = session.FTwoDigits;
    MatchFixations(
        events, fixations, [&twoDigits](TDateTime t) { return FormatClockTime(t, twoDigits); },
        [](TDateTime t) { return t; },
        [&rows](int &r, const std::string &c0, const std::string &c1, const std::string &c2,
            const std::string &c3, const std::string &c4) {
            ++r;
            rows.push_back({ c0, c1, c2, c3, c4, "" });
        },
        row, twoDigits);
}

void BM_MatchFixations(benchmark::State &state)
{
    const auto session = MakeSession();
    std::vector<TRowTexts> rows;
    for (auto _ : state) {
        rows.clear();
        int row = 0;
        Match(*session, rows, row);
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * OccultationCount);
}
BENCHMARK(BM_MatchFixations)->Unit(benchmark::kMillisecond);

// The statistics over the matched rows (row 0 stands for the title row).
void BM_StatisticsRow(benchmark::State &state)
{
    const auto session = MakeSession();
    std::vector<TRowTexts> rows(1);
    int matchedRows = 0;
    Match(*session, rows, matchedRows);
    for (auto _ : state) {
        int row = matchedRows;
        std::string mean;
        AddStatisticsRow([&rows] { return static_cast<int>(rows.size()); },
            [&rows](
                int col, int r) { return rows[static_cast<size_t>(r)][static_cast<size_t>(col)]; },
            [&mean](int &r, const std::string &, const std::string &c1, const std::string &,
                const std::string &, const std::string &) {
                ++r;
                mean = c1;
            },
            row, '.');
        benchmark::DoNotOptimize(mean);
    }
    state.SetItemsProcessed(state.iterations() * OccultationCount * 2);
}
BENCHMARK(BM_StatisticsRow)->Unit(benchmark::kMillisecond);

// The main window with the session in its lists and the results page in view, as the user
// opens it after a long session.
class TShownResults
{
public:
    TShownResults()
    {
        Unit1Initialization();
        FillSession(*EventQueue, *FixationTimes);
        FForm = std::make_unique<TMainForm>();
        FForm->resize(800, 600);
        FForm->show();
        TPageControl &pages = *FForm->Form().PageControl1;
        pages.SetActivePageIndex(pages.indexOf(FForm->Form().TabSheet3));
        QCoreApplication::processEvents();
    }
    ~TShownResults()
    {
        FForm.reset();
        Unit1Finalization();
    }
    TShownResults(const TShownResults &) = delete;
    TShownResults &operator=(const TShownResults &) = delete;

    TMainForm &Form() const { return *FForm; }
    const TStringGrid &Grid() const { return *FForm->Form().sgKeyboard; }

private:
    std::unique_ptr<TMainForm> FForm;
};

// The page computed again: the grid has its rows from the last computation.
void BM_ShowKeyboardResults(benchmark::State &state)
{
    TShownResults results;
    results.Form().ShowKeyboardResults();
    for (auto _ : state) {
        results.Form().ShowKeyboardResults();
        benchmark::DoNotOptimize(results.Grid().Cells(1, 2 * OccultationCount + 1));
    }
    QCoreApplication::processEvents(); // the repaint that follows
    state.SetItemsProcessed(state.iterations() * OccultationCount);
}
BENCHMARK(BM_ShowKeyboardResults)->Unit(benchmark::kMillisecond);

// The first computation after the session: the grid grows from 5 rows to 20 002.
void BM_ShowKeyboardResultsOnFreshGrid(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto results = std::make_unique<TShownResults>();
        state.ResumeTiming();
        results->Form().ShowKeyboardResults();
        benchmark::DoNotOptimize(results->Grid().Cells(1, 2 * OccultationCount + 1));
        state.PauseTiming();
        results.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * OccultationCount);
}
BENCHMARK(BM_ShowKeyboardResultsOnFreshGrid)->Unit(benchmark::kMillisecond);

} // namespace

// The window needs a QApplication, made before any benchmark runs.
int main(int argc, char **argv)
{
    return RunBenchmarksInQtApplication(argc, argv);
}
