// How soon a Space press is stamped: from the byte written into the fixation pipe to the moment
// FixationTimes holds its stamp, beside the floor, a bare pipe round trip to a waiting thread.
#include "ui/Unit1.h"

#include "bench/QtBenchmarkMain.h"

#include "platform/Pipe.h"
#include "trial/ExecutionForm.h"
#include "trial/ExecutionThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using TClockType = std::chrono::steady_clock;

constexpr int Bytes = 10000;

//! Reports the median and the 99th percentile of the samples, in microseconds.
void ReportLatencies(benchmark::State &state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double fraction) {
        const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
        return samples[index] * 1e6;
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}

//! Writes one byte, then waits until done() says it has arrived; the time goes to the benchmark.
template<class TWrite, class TDone>
void TimeRoundTrips(benchmark::State &state, TWrite write, TDone done)
{
    std::vector<double> samples;
    samples.reserve(Bytes);
    for (auto _ : state) {
        const auto start = TClockType::now();
        write();
        while (!done())
            ;
        const std::chrono::duration<double> elapsed = TClockType::now() - start;
        state.SetIterationTime(elapsed.count());
        samples.push_back(elapsed.count());
    }
    ReportLatencies(state, std::move(samples));
}

void BM_PipeFloor(benchmark::State &state)
{
    THandle readEnd = InvalidHandle;
    THandle writeEnd = InvalidHandle;
    if (!CreatePipe(readEnd, writeEnd)) {
        state.SkipWithError("no pipe");
        return;
    }
    std::atomic<int> received { 0 };
    std::thread reader([&] {
        uint8_t byte = 0;
        while (ReadFile(readEnd, byte))
            received.fetch_add(1, std::memory_order_release);
    });
    int sent = 0;
    TimeRoundTrips(
        state,
        [&] {
            WriteFile(writeEnd, 0);
            ++sent;
        },
        [&] { return received.load(std::memory_order_acquire) == sent; });
    CloseHandle(writeEnd);
    reader.join();
    CloseHandle(readEnd);
}
BENCHMARK(BM_PipeFloor)->Iterations(Bytes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FixationStamp(benchmark::State &state)
{
    TMainForm form;
    int32_t sent = FixationTimes->Count();
    TimeRoundTrips(
        state,
        [&] {
            Execution->SendFixation();
            ++sent;
        },
        [&] { return FixationTimes->Count() == sent; });
}
BENCHMARK(BM_FixationStamp)->Iterations(Bytes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    TExecutionThread::InitializeTwoDigits();
    Unit1Initialization();
    const int status = RunBenchmarksInQtApplication(argc, argv);
    Unit1Finalization();
    return status;
}
