// Appends, copies and the sort of the locked lists, at the sizes a long training session reaches.
#include "core/Events.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TimeListAdd(benchmark::State &state)
{
    for (auto _ : state) {
        TTimeList list;
        for (int64_t i = 0; i < state.range(0); ++i) {
            list.Add(static_cast<double>(i));
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimeListAdd)->Arg(1000)->Arg(100000);

void BM_EventQueueCopy(benchmark::State &state)
{
    TEventQueue queue;
    for (int64_t i = 0; i < state.range(0); ++i) {
        queue.Add(std::make_unique<TEvent>(i, i + 0.5));
    }
    for (auto _ : state) {
        const auto copy = queue.Copy();
        benchmark::DoNotOptimize(copy->Count());
    }
}
BENCHMARK(BM_EventQueueCopy)->Arg(1000)->Arg(10000);

// The exchange sort is quadratic; the stopwatch readings it sorts are typed in by hand.
void BM_TimeListSortReversed(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TTimeList list;
        for (int64_t i = state.range(0); i > 0; --i) {
            list.Add(static_cast<double>(i));
        }
        state.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.Item(0));
    }
}
BENCHMARK(BM_TimeListSortReversed)->Arg(100)->Arg(1000);

} // namespace
