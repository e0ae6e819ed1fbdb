#pragma once
// The trial thread: one training run, trial after trial on one scene model, until it is stopped.

#include "core/Events.h"
#include "core/OccultationModel.h"
#include "platform/Graphics.h"
#include "platform/LogTarget.h"
#include "platform/Thread.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

//! Runs the trials of one run. It never touches a window: every scene copy and every protocol
//! line is handed to the user-interface thread, and the thread waits until it is done there.
//!
//! Start it with TThread::Create, so that it runs only once it is fully built. The thread owns
//! its model, so that a run's model goes with its thread; the canvas, the log and the queue are
//! only used and must outlive it.
class TExecutionThread : public TThread
{
public:
    TExecutionThread(std::unique_ptr<TOccultationModel> AModel, TCanvas &ACanvas, TLogTarget &ALog,
        TEventQueue &AEventQueue);
    //! Stops the thread and waits for it while the members it uses still exist.
    ~TExecutionThread() override;

    //! The model, handed over once Execute has returned so that the next run's model can take
    //! over its storage; null while the thread runs and once the model has been handed over.
    std::unique_ptr<TOccultationModel> ReleaseModel();

    //! Fills the unit's two-digit table; called once at start-up, before any thread runs.
    static void InitializeTwoDigits();

protected:
    void Execute() override;

private:
    //! Waits in slices of at most half a second and returns early after a slice once a stop is
    //! asked for.
    void Pause(int32_t AMilliseconds);
    void ShowScene(TCanvas &ASource);
    void DoShowScene();
    void Log(const std::string &ALine);
    //! Log of AFormat with each "%s" replaced, in order, by the next argument taken as it is.
    void LogFmt(std::string_view AFormat, std::initializer_list<std::string_view> AArgs);
    void DoLog();
    static std::string TimeStamp();

    std::unique_ptr<TOccultationModel> FModel;
    TCanvas &FCanvas;
    TLogTarget &FLog;
    TEventQueue &FEventQueue;
    std::string FLogLine;
    TRect FRect;
    TCanvas *FSource = nullptr;
    // Read on the user-interface thread at construction, so that the thread itself stays off Qt.
    char FDecimalSeparator;
};
