// The result analysis at the size of a long training session: 10 000 occultations with two
// fixations each.
#include "ui/Unit1Analysis.h"

#include "core/Events.h"
#include "platform/Clock.h"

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
std::unique_ptr<TSession> MakeSession()
{
    auto session = std::make_unique<TSession>();
    FillTwoDigits(session->FTwoDigits);
    const TDateTime first = EncodeDateTime(2024, 5, 14, 8, 0, 0, 0);
    for (int i = 0; i < OccultationCount; ++i) {
        const TDateTime start = first + i * 10 / SecsPerDay;
        const TDateTime end = start + 3 / SecsPerDay;
        session->FEvents.Add(std::make_unique<TEvent>(start, end));
        session->FFixations.Add(start + 0.3 / SecsPerDay);
        session->FFixations.Add(end + 0.25 / SecsPerDay);
    }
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

} // namespace
