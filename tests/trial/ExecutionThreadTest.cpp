#include "trial/ExecutionThread.h"

#include "core/USettings.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t SceneWidth = 8;
constexpr int32_t SceneHeight = 6;
constexpr uint32_t Seed = 20240315;
constexpr int32_t Duration = 2750;
// Virtual time that a hand-off takes on the user-interface thread; different for copies and
// lines, so that a moment taken on the wrong side of one of them shows.
constexpr double CopyMs = 10;
constexpr double LineMs = 1;
// No scene has this colour: what the image shows before the thread's first copy.
constexpr TColor Blank = 0x030201;

const TDateTime StartMoment = EncodeDateTime(2024, 3, 15, 9, 5, 7, 7);

TDateTime At(double elapsedMs)
{
    return StartMoment + elapsedMs / MSecsPerDay;
}

//! The clock text of a moment, built independently of the thread's table.
std::string ClockText(TDateTime moment)
{
    uint16_t h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(moment, h, m, s, ms);
    const auto two = [](unsigned n) {
        return std::string { char('0' + n / 10), char('0' + n % 10) };
    };
    return two(h) + ":" + two(m) + ":" + two(s) + "." + two(ms / 10u);
}

//! Everything the trial thread makes happen, in order: sleeps, scene copies, protocol lines and
//! model rebuilds. An action can be tied to an entry; it runs right after the entry, on the
//! thread that made it.
class TTimeline
{
public:
    void Record(const std::string &entry)
    {
        std::function<void()> action;
        {
            std::lock_guard lock(FMutex);
            FEntries.push_back(entry);
            const auto found = FActions.find(FEntries.size() - 1);
            if (found != FActions.end()) {
                action = found->second;
            }
        }
        if (action) {
            action();
        }
    }

    void At(size_t index, std::function<void()> action)
    {
        std::lock_guard lock(FMutex);
        FActions[index] = std::move(action);
    }

    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(FMutex);
        return FEntries;
    }

private:
    mutable std::mutex FMutex;
    std::vector<std::string> FEntries;
    std::map<size_t, std::function<void()>> FActions;
};

//! A virtual clock that puts its sleeps on the timeline.
class TTrialClock final : public TClock
{
public:
    explicit TTrialClock(TTimeline &timeline) : FTimeline(timeline) { }

    TDateTime Now() override
    {
        std::lock_guard lock(FMutex);
        return ::At(FElapsedMs);
    }

    void Sleep(uint32_t milliseconds) override
    {
        Advance(milliseconds);
        FTimeline.Record("sleep " + std::to_string(milliseconds));
    }

    void Advance(double milliseconds)
    {
        std::lock_guard lock(FMutex);
        FElapsedMs += milliseconds;
    }

private:
    TTimeline &FTimeline;
    std::mutex FMutex;
    double FElapsedMs = 0;
};

class TRecordingLog final : public TLogTarget
{
public:
    TRecordingLog(TTimeline &timeline, TTrialClock &clock) : FTimeline(timeline), FClock(clock) { }

    void AppendLine(const std::string &line) override
    {
        FClock.Advance(LineMs);
        FTimeline.Record("line " + line);
    }

private:
    TTimeline &FTimeline;
    TTrialClock &FClock;
};

//! The uniform-fill scenes (black, grey, white), one random draw per rebuild as the star fields
//! have, a chosen probability, and a timeline entry when it is released.
class TTestModel final : public TFillModel
{
public:
    static std::unique_ptr<TTestModel> Make(double probability, TTimeline &timeline)
    {
        std::unique_ptr<TTestModel> model(new TTestModel);
        Create(*model, SceneWidth, SceneHeight);
        model->FOccultationProbability = probability;
        model->FTimeline = &timeline; // the rebuilds of the run from here on
        return model;
    }

    ~TTestModel() override
    {
        if (FTimeline) {
            FTimeline->Record("released");
        }
    }

protected:
    void Generate() override
    {
        TFillModel::Generate();
        Random();
        if (FTimeline) {
            FTimeline->Record("regenerate");
        }
    }

private:
    TTestModel() : TFillModel(nullptr) { }

    TTimeline *FTimeline = nullptr;
};

//! What one trial should make happen, worked out from the same random draws, with the positions
//! at which the stop table's cases cut in.
struct TTrialScript
{
    std::vector<std::string> Entries;
    double ElapsedMs = 0;

    int32_t Wait = 0;
    double U = 0;
    int32_t Duration = 0;
    double StartMs = 0;
    double EndMs = 0;

    size_t FirstNormal = 0;
    size_t FirstWait = 0, FirstWaitEnd = 0;
    std::array<size_t, 3> MarkedBlink {}, NormalBlink {};
    size_t RandomWait = 0, RandomWaitEnd = 0;
    size_t OccultedScene = 0;
    size_t Occultation = 0, OccultationEnd = 0;
    size_t EndLine = 0, NormalAfterOccultation = 0, DurationLine = 0;
    size_t NoOccultationLine = 0;
    size_t FinalWait = 0, FinalWaitEnd = 0;
    size_t NextTrial = 0;

    size_t Add(const std::string &entry, double ms = 0)
    {
        Entries.push_back(entry);
        ElapsedMs += ms;
        return Entries.size() - 1;
    }
    size_t Copy(const std::string &scene) { return Add("copy " + scene, CopyMs); }
    size_t Line(const std::string &text) { return Add("line " + text, LineMs); }
    std::string Stamp() const { return ClockText(At(ElapsedMs)); }
    //! The slices of a wait; the positions of its first and last slice (none for no wait).
    void Pause(int32_t ms, size_t &first, size_t &last)
    {
        first = last = Entries.size();
        for (int32_t remaining = ms; remaining > 0; remaining -= std::min(remaining, 500)) {
            last = Add(
                "sleep " + std::to_string(std::min(remaining, 500)), std::min(remaining, 500));
        }
    }
};

//! The first trial of a run and the start of the next, for a model with or without an
//! occultation in that trial. Without one, the probability is the drawn u itself, which must
//! not count as below it.
TTrialScript BuildScript(bool occults, int32_t minimal, int32_t maximal, double &probability)
{
    TTrialScript s;
    SetRandSeed(Seed);
    Random(); // the model's first build
    Random(); // the trial's rebuild
    s.Wait = RandomRange(3000, 10000);
    EXPECT_NE(s.Wait % 500, 0) << "pick a seed whose random wait ends in a shorter slice";
    s.U = Random();
    if (occults) {
        s.Duration = RandomRange(minimal, maximal);
    }
    probability = occults ? 1.0 : s.U;

    s.Add("regenerate");
    s.FirstNormal = s.Copy("normal");
    s.Pause(5000, s.FirstWait, s.FirstWaitEnd);
    for (size_t blink = 0; blink < 3; ++blink) {
        s.Copy("marked");
        size_t first = 0;
        s.Pause(200, first, s.MarkedBlink[blink]);
        s.Copy("normal");
        s.Pause(300, first, s.NormalBlink[blink]);
    }
    s.Pause(s.Wait, s.RandomWait, s.RandomWaitEnd);
    s.Line("");
    if (occults) {
        s.Line(s.Stamp() + " > Покрытие началось");
        s.StartMs = s.ElapsedMs;
        s.OccultedScene = s.Copy("occulted");
        s.Pause(s.Duration, s.Occultation, s.OccultationEnd);
        s.EndLine = s.Line(s.Stamp() + " > Покрытие завершено");
        s.NormalAfterOccultation = s.Copy("normal");
        s.EndMs = s.ElapsedMs;
        s.DurationLine = s.Line(
            FormatFixed((At(s.EndMs) - At(s.StartMs)) * 86400.0, 2, LocaleDecimalSeparator())
            + " - Длительность");
    } else {
        s.NoOccultationLine = s.Line(s.Stamp() + " > Покрытия не было");
    }
    s.Pause(5000, s.FinalWait, s.FinalWaitEnd);
    s.Add("regenerate");
    s.NextTrial = s.Copy("normal");
    return s;
}

std::vector<std::string> Through(const TTrialScript &script, size_t last)
{
    return { script.Entries.begin(), script.Entries.begin() + std::ptrdiff_t(last) + 1 };
}

class ExecutionThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThread();
        TExecutionThread::InitializeTwoDigits();
        FSavedMinimal = MinimalDuration.load();
        FSavedMaximal = MaximalDuration.load();
        MinimalDuration = Duration;
        MaximalDuration = Duration;
        FScreen.SetWidth(SceneWidth);
        FScreen.SetHeight(SceneHeight);
        FScreen.Canvas().SetBrushColor(Blank);
        FScreen.Canvas().FillRect({ 0, 0, SceneWidth, SceneHeight });
        FScreen.Canvas().SetOnChange([this] {
            FClock.Advance(CopyMs);
            FTimeline.Record("copy " + SceneShown());
        });
    }

    void TearDown() override
    {
        FThread.reset();
        SetWakeMainThread(nullptr);
        MinimalDuration = FSavedMinimal;
        MaximalDuration = FSavedMaximal;
    }

    //! Makes the model of a run from the seed of the scripts.
    std::unique_ptr<TTestModel> MakeModel(double probability)
    {
        SetRandSeed(Seed);
        return TTestModel::Make(probability, FTimeline);
    }

    std::unique_ptr<TExecutionThread> NewThread(double probability)
    {
        return std::make_unique<TExecutionThread>(
            MakeModel(probability), FScreen.Canvas(), FLog, FQueue);
    }

    //! Asks the thread to stop right after the given timeline entry, and in any case once the
    //! timeline runs past the end of the script, so that a fault cannot keep it going forever.
    void StopAt(size_t index, const TTrialScript &script)
    {
        FTimeline.At(index, [this] { FRunning.load()->Terminate(); });
        GuardAgainstRunaway(script);
    }
    void GuardAgainstRunaway(const TTrialScript &script)
    {
        FTimeline.At(script.Entries.size(), [this] { FRunning.load()->Terminate(); });
    }

    //! Starts the thread and waits for its end, carrying out its hand-offs meanwhile.
    void Run(double probability)
    {
        FThread = NewThread(probability);
        FRunning = FThread.get();
        FThread->Start();
        FThread->WaitFor();
    }

    //! Which scene the image shows, by its colour; "mixed" when the image is not of one colour.
    std::string SceneShown() const
    {
        const TCanvas &canvas = FScreen.Canvas();
        const TColor colour = canvas.Pixels(0, 0);
        for (int32_t y = 0; y < SceneHeight; ++y) {
            for (int32_t x = 0; x < SceneWidth; ++x) {
                if (canvas.Pixels(x, y) != colour) {
                    return "mixed";
                }
            }
        }
        switch (colour) {
        case clBlack:
            return "normal";
        case clGray:
            return "marked";
        case clWhite:
            return "occulted";
        case Blank:
            return "nothing";
        default:
            return "unknown";
        }
    }

    TTimeline FTimeline;
    TTrialClock FClock { FTimeline };
    TClockOverride FClockOverride { FClock };
    TRecordingLog FLog { FTimeline, FClock };
    TBitmap FScreen;
    TEventQueue FQueue;
    std::atomic<TThread *> FRunning { nullptr };
    std::unique_ptr<TExecutionThread> FThread;
    int32_t FSavedMinimal = 0;
    int32_t FSavedMaximal = 0;
};

// ---- The stop table ------------------------------------------------------------------------

struct TStopCase
{
    const char *Name;
    bool Occults;
    size_t (*StopAt)(const TTrialScript &);
    //! Where the thread ends, when that is later than the stop.
    size_t (*EndsAt)(const TTrialScript &);
    const char *SceneLeft;
    bool Recorded;
};

void PrintTo(const TStopCase &c, std::ostream *os)
{
    *os << c.Name;
}

using TScriptPlace = size_t (*)(const TTrialScript &);
constexpr TScriptPlace SameAsStop = nullptr;

class ExecutionThreadStopTest : public ExecutionThreadTest,
                                public testing::WithParamInterface<TStopCase>
{ };

TEST_P(ExecutionThreadStopTest, LeavesTheSceneLinesAndRecordOfWhereItStopped)
{
    const TStopCase &c = GetParam();
    double probability = 0;
    const TTrialScript script = BuildScript(c.Occults, Duration, Duration, probability);
    const size_t stop = c.StopAt(script);
    StopAt(stop, script);

    Run(probability);

    EXPECT_EQ(FTimeline.Entries(), Through(script, c.EndsAt ? c.EndsAt(script) : stop));
    EXPECT_EQ(SceneShown(), c.SceneLeft);
    EXPECT_FALSE(FThread->FatalException());
    ASSERT_EQ(FQueue.Count(), c.Recorded ? 1 : 0);
    if (c.Recorded) {
        // Start before the occulted copy, end after the normal one.
        EXPECT_DOUBLE_EQ(FQueue.Item(0)->FStartTime, At(script.StartMs));
        EXPECT_DOUBLE_EQ(FQueue.Item(0)->FEndTime, At(script.EndMs));
    }
}

const TStopCase StopCases[] = {
    { "AfterTheFirstNormalScene", true, [](auto &s) { return s.FirstNormal; }, SameAsStop, "normal",
        false },
    { "DuringTheFirstWait", true, [](auto &s) { return s.FirstWait + 3; }, SameAsStop, "normal",
        false },
    { "AtTheEndOfTheFirstWait", true, [](auto &s) { return s.FirstWaitEnd; }, SameAsStop, "normal",
        false },
    { "DuringAMarkedBlink", true, [](auto &s) { return s.MarkedBlink[1]; }, SameAsStop, "marked",
        false },
    { "DuringANormalBlink", true, [](auto &s) { return s.NormalBlink[2]; }, SameAsStop, "normal",
        false },
    { "DuringTheRandomWait", true, [](auto &s) { return s.RandomWait; }, SameAsStop, "normal",
        false },
    { "AtTheEndOfTheRandomWait", true, [](auto &s) { return s.RandomWaitEnd; }, SameAsStop,
        "normal", false },
    { "AfterTheOccultedScene", true, [](auto &s) { return s.OccultedScene; }, SameAsStop,
        "occulted", false },
    { "DuringTheOccultation", true, [](auto &s) { return s.Occultation; }, SameAsStop, "occulted",
        false },
    { "AtTheEndOfTheOccultation", true, [](auto &s) { return s.OccultationEnd; }, SameAsStop,
        "occulted", false },
    // Once the occultation's wait is over, it is recorded whatever comes.
    { "AtTheEndLine", true, [](auto &s) { return s.EndLine; },
        [](auto &s) { return s.DurationLine; }, "normal", true },
    { "AtTheNormalSceneAfterTheOccultation", true, [](auto &s) { return s.NormalAfterOccultation; },
        [](auto &s) { return s.DurationLine; }, "normal", true },
    { "AtTheDurationLine", true, [](auto &s) { return s.DurationLine; }, SameAsStop, "normal",
        true },
    { "DuringTheFinalWait", true, [](auto &s) { return s.FinalWait + 2; }, SameAsStop, "normal",
        true },
    { "AtTheEndOfATrial", true, [](auto &s) { return s.FinalWaitEnd; }, SameAsStop, "normal",
        true },
    { "AtTheNextTrialsNormalScene", true, [](auto &s) { return s.NextTrial; }, SameAsStop, "normal",
        true },
    { "AtTheLineOfNoOccultation", false, [](auto &s) { return s.NoOccultationLine; }, SameAsStop,
        "normal", false },
    { "AtTheEndOfATrialWithoutOccultation", false, [](auto &s) { return s.FinalWaitEnd; },
        SameAsStop, "normal", false },
    { "AtTheNextTrialAfterNoOccultation", false, [](auto &s) { return s.NextTrial; }, SameAsStop,
        "normal", false },
};

INSTANTIATE_TEST_SUITE_P(Stops, ExecutionThreadStopTest, testing::ValuesIn(StopCases),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- One trial -----------------------------------------------------------------------------

TEST_F(ExecutionThreadTest, TheDurationLineIsTheRecordedIntervalInSeconds)
{
    double probability = 0;
    const TTrialScript script = BuildScript(true, Duration, Duration, probability);
    StopAt(script.DurationLine, script);

    Run(probability);

    ASSERT_EQ(FQueue.Count(), 1);
    const TEvent &event = *FQueue.Item(0);
    const std::string seconds
        = FormatFixed((event.FEndTime - event.FStartTime) * 86400.0, 2, LocaleDecimalSeparator());
    EXPECT_EQ(FTimeline.Entries().back(), "line " + seconds + " - Длительность");
    // The wait plus the occulted copy, the end line and the normal copy: 2750 + 10 + 1 + 10 ms.
    EXPECT_EQ(seconds, std::string("2") + LocaleDecimalSeparator() + "77");
}

TEST_F(ExecutionThreadTest, AStopBeforeTheFirstTrialShowsAndWritesNothing)
{
    FThread = NewThread(1.0);
    FThread->Terminate();
    FThread->Start();
    FThread->WaitFor();

    EXPECT_TRUE(FTimeline.Entries().empty());
    EXPECT_EQ(SceneShown(), "nothing");
    EXPECT_EQ(FQueue.Count(), 0);
    EXPECT_FALSE(FThread->FatalException());
}

TEST_F(ExecutionThreadTest, CreateStartsTheThreadOnceItIsBuilt)
{
    double probability = 0;
    const TTrialScript script = BuildScript(true, Duration, Duration, probability);
    StopAt(script.FirstWaitEnd, script);

    FThread
        = TThread::Create<TExecutionThread>(MakeModel(probability), FScreen.Canvas(), FLog, FQueue);
    FRunning = FThread.get(); // the first use is in a sleep, after a hand-off run below
    FThread->WaitFor();

    EXPECT_EQ(FTimeline.Entries(), Through(script, script.FirstWaitEnd));
}

TEST_F(ExecutionThreadTest, ReleasingARunningThreadStopsItThenReleasesItsModel)
{
    // Carry out the first hand-off by hand, then hold the thread until the second one (the
    // first marked scene) is queued, so that the thread is blocked in it when it is released.
    std::mutex mutex;
    std::condition_variable changed;
    int queued = 0;
    bool drained = false;
    SetWakeMainThread([&] {
        std::lock_guard lock(mutex);
        ++queued;
        changed.notify_all();
    });
    double probability = 0;
    const TTrialScript script = BuildScript(true, Duration, Duration, probability);
    // Keeps the second hand-off out of the CheckSynchronize below.
    FTimeline.At(script.FirstWaitEnd, [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return drained; });
    });
    FThread
        = TThread::Create<TExecutionThread>(MakeModel(probability), FScreen.Canvas(), FLog, FQueue);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queued == 1; });
    lock.unlock();
    CheckSynchronize();
    lock.lock();
    drained = true;
    changed.notify_all();
    changed.wait(lock, [&] { return queued == 2; });
    lock.unlock();

    FThread.reset();

    // The queued copy is carried out, and its blink's wait sees the stop after one slice.
    auto expected = Through(script, script.MarkedBlink[0]);
    expected.push_back("released"); // not before the thread has ended
    EXPECT_EQ(FTimeline.Entries(), expected);
    EXPECT_EQ(SceneShown(), "marked");
}

TEST_F(ExecutionThreadTest, HandsOverItsModelOnlyOnceItHasEnded)
{
    double probability = 0;
    const TTrialScript script = BuildScript(true, Duration, Duration, probability);
    std::unique_ptr<TOccultationModel> whileRunning;
    FTimeline.At(script.FirstWait, [&] { whileRunning = FThread->ReleaseModel(); });
    StopAt(script.FirstWaitEnd, script);
    Run(probability);
    EXPECT_EQ(whileRunning, nullptr);

    auto model = FThread->ReleaseModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(FThread->ReleaseModel(), nullptr);
    model.reset();
    EXPECT_EQ(FTimeline.Entries().back(), "released");
}

// ---- Failures ------------------------------------------------------------------------------

struct TFailureCase
{
    const char *Name;
    size_t (*FailAt)(const TTrialScript &);
    const char *SceneLeft;
};

void PrintTo(const TFailureCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ExecutionThreadFailureTest : public ExecutionThreadTest,
                                   public testing::WithParamInterface<TFailureCase>
{ };

TEST_P(ExecutionThreadFailureTest, AFailureInAHandOffEndsTheThreadAndIsKept)
{
    const TFailureCase &c = GetParam();
    double probability = 0;
    const TTrialScript script = BuildScript(true, Duration, Duration, probability);
    const size_t failAt = c.FailAt(script);
    FTimeline.At(failAt, [] { throw std::runtime_error("the memo is gone"); });
    GuardAgainstRunaway(script);

    Run(probability);

    EXPECT_EQ(FTimeline.Entries(), Through(script, failAt));
    EXPECT_EQ(SceneShown(), c.SceneLeft);
    EXPECT_EQ(FQueue.Count(), 0); // an occultation under way is not recorded
    EXPECT_TRUE(FThread->Finished());
    ASSERT_TRUE(FThread->FatalException());
    EXPECT_THROW(std::rethrow_exception(FThread->FatalException()), std::runtime_error);
}

const TFailureCase FailureCases[] = {
    { "InTheFirstLine", [](auto &s) { return s.RandomWaitEnd + 1; }, "normal" },
    { "InTheOccultedCopy", [](auto &s) { return s.OccultedScene; }, "occulted" },
    { "InTheDurationLine", [](auto &s) { return s.DurationLine; }, "normal" },
};

INSTANTIATE_TEST_SUITE_P(Failures, ExecutionThreadFailureTest, testing::ValuesIn(FailureCases),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Duration bounds -----------------------------------------------------------------------

struct TBoundsCase
{
    const char *Name;
    int32_t Minimal;
    int32_t Maximal;
    int32_t Low; // the drawn duration lies in [Low, High), or is Low when they are equal
    int32_t High;
};

void PrintTo(const TBoundsCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ExecutionThreadBoundsTest : public ExecutionThreadTest,
                                  public testing::WithParamInterface<TBoundsCase>
{ };

TEST_P(ExecutionThreadBoundsTest, TheBoundsAreReadWhenTheOccultationBegins)
{
    const TBoundsCase &c = GetParam();
    double probability = 0;
    const TTrialScript script = BuildScript(true, c.Minimal, c.Maximal, probability);
    if (c.Low == c.High) {
        EXPECT_EQ(script.Duration, c.Low);
    } else {
        EXPECT_GE(script.Duration, c.Low);
        EXPECT_LT(script.Duration, c.High);
    }
    // Bounds that would show if they were read before the random wait is over.
    MinimalDuration = 1000000;
    MaximalDuration = 1000000;
    FTimeline.At(script.RandomWait, [&c] {
        MinimalDuration = c.Minimal;
        MaximalDuration = c.Maximal;
    });
    StopAt(script.DurationLine, script);

    Run(probability);

    EXPECT_EQ(FTimeline.Entries(), Through(script, script.DurationLine));
    ASSERT_EQ(FQueue.Count(), 1);
    const TEvent &event = *FQueue.Item(0);
    // No wait at all for a drawn duration of 0 or below: the hand-offs alone.
    const double handOffs = CopyMs + LineMs + CopyMs;
    EXPECT_EQ(std::llround((event.FEndTime - event.FStartTime) * MSecsPerDay),
        std::llround(std::max(script.Duration, 0) + handOffs));
}

const TBoundsCase BoundsCases[] = {
    { "Equal", 2750, 2750, 2750, 2750 },
    { "TheDefaults", 500, 5000, 500, 5000 },
    { "Swapped", 5000, 500, 500, 5000 },
    { "Zero", 0, 0, 0, 0 },
    { "Negative", -300, -100, -300, -100 },
};

INSTANTIATE_TEST_SUITE_P(Bounds, ExecutionThreadBoundsTest, testing::ValuesIn(BoundsCases),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
