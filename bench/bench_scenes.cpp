// How long the scene models take to rebuild their scenes and how long one scene copy takes, each
// next to the floor for the same bytes: filling them with memset, copying them with memcpy.
#include "core/OccultationModel.h"
#include "platform/Graphics.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TScreen
{
    int32_t Width, Height;
};

constexpr TScreen Screens[] = { { 1920, 1080 }, { 3840, 2160 } };
constexpr int ScenesPerModel = 3;

size_t SceneBytes(const TScreen &screen)
{
    return size_t(screen.Width) * size_t(screen.Height) * 4;
}

//! Times subject and floor alternately, so that both meet the same load on the machine; the
//! reported time is the subject's, with the floor's time and the ratio as counters.
template<class TSubject, class TFloor>
void Compare(benchmark::State &state, size_t bytes, TSubject &&subject, TFloor &&floor)
{
    using TClock = std::chrono::steady_clock;
    std::chrono::duration<double> subjectTime {}, floorTime {};
    for (auto _ : state) {
        const auto start = TClock::now();
        floor();
        const auto middle = TClock::now();
        subject();
        const auto end = TClock::now();
        floorTime += middle - start;
        subjectTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    const auto iterations = double(state.iterations());
    state.counters["floor_ms"] = floorTime.count() * 1e3 / iterations;
    state.counters["ratio"] = subjectTime.count() / floorTime.count();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

//! Regenerate of one model against memset of its three scenes' bytes.
void Regenerate(benchmark::State &state, int32_t mode, TScreen screen)
{
    SetRandSeed(1);
    const auto model = CreateOccultationModel(mode, screen.Width, screen.Height);
    std::vector<std::vector<unsigned char>> scenes(
        ScenesPerModel, std::vector<unsigned char>(SceneBytes(screen), 1));
    Compare(
        state, ScenesPerModel * SceneBytes(screen),
        [&] {
            model->Regenerate();
            benchmark::DoNotOptimize(model->GetNormalScene()->Image().constBits());
        },
        [&] {
            for (auto &scene : scenes) {
                std::memset(scene.data(), 0x80, scene.size());
                benchmark::DoNotOptimize(scene.data());
            }
            benchmark::ClobberMemory();
        });
}

//! The trial's scene change: CopyRect of a whole scene against memcpy of its bytes.
void CopyScene(benchmark::State &state, TScreen screen)
{
    SetRandSeed(1);
    const auto model = CreateOccultationModel(3, screen.Width, screen.Height);
    TBitmap surface;
    surface.SetWidth(screen.Width);
    surface.SetHeight(screen.Height);
    surface.Canvas().FillRect({ 0, 0, screen.Width, screen.Height });
    const TRect whole { 0, 0, screen.Width, screen.Height };
    const TCanvas &scene = model->GetNormalScene()->Canvas();
    const std::vector<unsigned char> source(SceneBytes(screen), 1);
    std::vector<unsigned char> target(SceneBytes(screen), 2);
    Compare(
        state, SceneBytes(screen),
        [&] {
            surface.Canvas().CopyRect(whole, scene, whole);
            benchmark::DoNotOptimize(surface.Image().constBits());
        },
        [&] {
            std::memcpy(target.data(), source.data(), target.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        });
}

const char *const ModeNames[] = { "Fill", "LargeObject", "PointObject", "BrightestOcculted",
    "RandomOcculted", "RandomPossiblyOcculted" };

int Register()
{
    for (const TScreen &screen : Screens) {
        const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
        for (int32_t mode = 0; mode < 6; ++mode)
            benchmark::RegisterBenchmark(
                ("Regenerate/" + std::string(ModeNames[mode]) + "/" + size).c_str(), Regenerate,
                mode, screen)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CopyRect/" + size).c_str(), CopyScene, screen)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int Registered = Register();

} // namespace
