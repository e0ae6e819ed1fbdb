#include "trial/ExecutionThread.h"

// Placeholder until the trial cycle lands: the thread ends at once.
TExecutionThread::TExecutionThread(std::unique_ptr<TOccultationModel> AModel, TCanvas &ACanvas,
    TLogTarget &ALog, TEventQueue &AEventQueue)
    : FModel(std::move(AModel)), FCanvas(ACanvas), FLog(ALog), FEventQueue(AEventQueue),
      FRect{}, FDecimalSeparator('.')
{
}

TExecutionThread::~TExecutionThread()
{
    Terminate();
    WaitFor();
}

void TExecutionThread::InitializeTwoDigits() {}

void TExecutionThread::Execute() {}
