/*
 * Runs a training session on its own thread: each trial regenerates the model, shows the normal
 * scene, blinks the marked one, waits a random time, then shows and records an occultation or logs
 * that there was none. ShowScene and Log park their argument in FSource or FLogLine, and
 * Synchronize has DoShowScene or DoLog use it on the user-interface thread while this thread
 * waits, so one slot for each is enough. Stop requests are checked between steps and inside Pause.
 * The two-digit table must be filled before the first time stamp is made.
 */
#include "trial/ExecutionThread.h"

#include "core/USettings.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <array>

namespace {

// A stop request is honoured within one slice.
constexpr int32_t PauseSlice = 500;

constexpr int32_t SceneWait = 5000;
constexpr int32_t BlinkCount = 3;
constexpr int32_t MarkedBlinkTime = 200;
constexpr int32_t NormalBlinkTime = 300;
constexpr int32_t RandomWaitLow = 3000;
constexpr int32_t RandomWaitHigh = 10000;

TTwoDigits TwoDigits;

// Example: "%s > %s" with "a" and "b" gives "a > b". A "%s" with no argument left is dropped,
// surplus arguments are ignored, and any other '%' is copied as it stands.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string text;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (arg != args.end()) {
                text += *arg++;
            }
            // Passes the '%'; the loop's own increment then passes the 's'.
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

// FRect is read from FModel, not from the moved-out AModel, so FModel must stay declared before
// FRect in the class.
TExecutionThread::TExecutionThread(std::unique_ptr<TOccultationModel> AModel, TCanvas &ACanvas,
    TLogTarget &ALog, TEventQueue &AEventQueue)
    : FModel(std::move(AModel)),
      FCanvas(ACanvas),
      FLog(ALog),
      FEventQueue(AEventQueue),
      FRect { 0, 0, FModel->GetNormalScene()->Width(), FModel->GetNormalScene()->Height() },
      FDecimalSeparator(LocaleDecimalSeparator())
{ }

TExecutionThread::~TExecutionThread()
{
    Terminate();
    WaitFor();
}

std::unique_ptr<TOccultationModel> TExecutionThread::ReleaseModel()
{
    if (!Finished()) {
        return nullptr;
    }
    return std::move(FModel);
}

void TExecutionThread::InitializeTwoDigits()
{
    FillTwoDigits(TwoDigits);
}

void TExecutionThread::Execute()
{
    while (!Terminated()) {
        FModel->Regenerate();
        ShowScene(FModel->GetNormalScene()->Canvas());
        if (Terminated()) {
            return;
        }
        Pause(SceneWait);
        // One blink lasts 200 + 300 = 500 ms, so the three take about 1.5 s.
        for (int32_t blink = 0; blink < BlinkCount; ++blink) {
            if (Terminated()) {
                return;
            }
            ShowScene(FModel->GetMarkedScene()->Canvas());
            Pause(MarkedBlinkTime);
            if (Terminated()) {
                return;
            }
            ShowScene(FModel->GetNormalScene()->Canvas());
            Pause(NormalBlinkTime);
        }
        if (Terminated()) {
            return;
        }
        Pause(RandomRange(RandomWaitLow, RandomWaitHigh));
        if (Terminated()) {
            return;
        }
        if (Random() < FModel->OccultationProbability()) {
            Log("");
            LogFmt("%s > %s", { TimeStamp(), "Покрытие началось" });
            // Taken before the occulted scene is copied, while the end is taken after the normal
            // scene is back: the recorded length covers both copies and is slightly longer than
            // the pause.
            const TDateTime start = Now();
            ShowScene(FModel->GetOccultedScene()->Canvas());
            if (Terminated()) {
                return;
            }
            // Read now, so that a change on the settings page counts from the next occultation.
            const int32_t minimal = MinimalDuration.load();
            const int32_t maximal = MaximalDuration.load();
            Pause(RandomRange(minimal, maximal));
            if (Terminated()) {
                return;
            }
            // From here on the occultation is recorded whatever stop request comes.
            LogFmt("%s > %s", { TimeStamp(), "Покрытие завершено" });
            ShowScene(FModel->GetNormalScene()->Canvas());
            const TDateTime end = Now();
            auto event = std::make_unique<TEvent>(start, end);
            // The difference of two TDateTime values is in days; times SecsPerDay it is in
            // seconds, written with two decimals.
            LogFmt("%s - Длительность",
                { FormatFixed((end - start) * SecsPerDay, 2, FDecimalSeparator) });
            FEventQueue.Add(std::move(event));
        } else {
            Log("");
            LogFmt("%s > %s", { TimeStamp(), "Покрытия не было" });
        }
        if (Terminated()) {
            return;
        }
        Pause(SceneWait);
    }
}

void TExecutionThread::Pause(int32_t AMilliseconds)
{
    // Example: 1200 ms is slept as 500, 500 and 200. A zero or negative time returns at once,
    // without looking at Terminated.
    int32_t remaining = AMilliseconds;
    while (remaining > 0) {
        const int32_t slice = std::min(remaining, PauseSlice);
        ::Sleep(static_cast<uint32_t>(slice));
        remaining -= slice;
        if (Terminated()) {
            return;
        }
    }
}

void TExecutionThread::ShowScene(TCanvas &ASource)
{
    FSource = &ASource;
    Synchronize([this] { DoShowScene(); });
}

void TExecutionThread::DoShowScene()
{
    // The same rectangle serves as source and target, so the scene is copied unscaled to the
    // canvas's top left corner.
    FCanvas.CopyRect(FRect, *FSource, FRect);
}

void TExecutionThread::Log(const std::string &ALine)
{
    FLogLine = ALine;
    Synchronize([this] { DoLog(); });
}

void TExecutionThread::LogFmt(
    std::string_view AFormat, std::initializer_list<std::string_view> AArgs)
{
    Log(FormatText(AFormat, AArgs));
}

void TExecutionThread::DoLog()
{
    FLog.AppendLine(FLogLine);
}

std::string TExecutionThread::TimeStamp()
{
    return ClockText(GetLocalTime(), TwoDigits);
}
