// How long a scene change takes the trial thread: the hand-off that ShowScene makes, from the
// queueing of the copy until the user-interface thread has copied the scene onto the image,
// next to a bare memcpy of the same bytes on the trial thread.
#include "core/OccultationModel.h"
#include "platform/Graphics.h"
#include "platform/Random.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

//! A user-interface thread of its own that carries out the hand-offs as the Qt event loop does:
//! woken by the hook, it runs CheckSynchronize. The benchmark's thread plays the trial thread.
class TUserInterfaceThread
{
public:
    TUserInterfaceThread()
    {
        SetWakeMainThread([this] {
            std::lock_guard lock(FMutex);
            FPending = true;
            FWoken.notify_one();
        });
        std::promise<void> ready;
        FThread = std::thread([this, &ready] {
            SetMainThread();
            ready.set_value();
            Loop();
        });
        ready.get_future().wait();
    }

    ~TUserInterfaceThread()
    {
        {
            std::lock_guard lock(FMutex);
            FQuit = true;
            FWoken.notify_one();
        }
        FThread.join();
        SetWakeMainThread(nullptr);
        SetMainThread();
    }

    TUserInterfaceThread(const TUserInterfaceThread &) = delete;
    TUserInterfaceThread &operator=(const TUserInterfaceThread &) = delete;

private:
    void Loop()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWoken.wait(lock, [this] { return FPending || FQuit; });
            if (!FPending) {
                return;
            }
            FPending = false;
            lock.unlock();
            CheckSynchronize();
            lock.lock();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWoken;
    bool FPending = false;
    bool FQuit = false;
    std::thread FThread;
};

void SceneHandOff(benchmark::State &state, int32_t width, int32_t height)
{
    SetRandSeed(1);
    const auto model = CreateOccultationModel(3, width, height);
    TBitmap surface;
    surface.SetWidth(width);
    surface.SetHeight(height);
    surface.Canvas().FillRect({ 0, 0, width, height });
    const TRect whole { 0, 0, width, height };
    const TCanvas &scene = model->GetNormalScene()->Canvas();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    const std::vector<unsigned char> source(bytes, 1);
    std::vector<unsigned char> target(bytes, 2);

    const TUserInterfaceThread userInterface;
    using TClock = std::chrono::steady_clock;
    std::chrono::duration<double> handOffTime {}, floorTime {};
    // Alternately, so that both meet the same load on the machine.
    for (auto _ : state) {
        const auto start = TClock::now();
        std::memcpy(target.data(), source.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const auto middle = TClock::now();
        Synchronize([&] { surface.Canvas().CopyRect(whole, scene, whole); });
        const auto end = TClock::now();
        floorTime += middle - start;
        handOffTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    benchmark::DoNotOptimize(surface.Image().constBits());
    const auto iterations = double(state.iterations());
    state.counters["floor_ms"] = floorTime.count() * 1e3 / iterations;
    state.counters["ratio"] = handOffTime.count() / floorTime.count();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK_CAPTURE(SceneHandOff, 1920x1080, 1920, 1080)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
