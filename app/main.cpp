#include "core/USettings.h"
#include "platform/Random.h"
#include "trial/ExecutionThread.h"
#include "ui/Unit1.h"
#include "widgets/Application.h"

#include <memory>

//! The program from start-up to shut-down; returns the exit code of the message loop.
int MainBlock(int argc, char **argv)
{
    // The application comes first: it marks this thread as the user-interface thread and takes
    // the worker threads' hand-offs into its loop.
    TApplication app(argc, argv);
    USettingsInitialization();
    TExecutionThread::InitializeTwoDigits();
    Unit1Initialization();

    Randomize();
    app.SetTitle(QStringLiteral("Velnara"));
    auto mainForm = std::make_unique<TMainForm>();
    mainForm->show();
    const int exitCode = app.exec();

    StopExecutionThread();
    CurrentExecutionThread.reset();
    mainForm.reset();
    Unit1Finalization();
    try {
        USettingsFinalization();
    } catch (...) {
        HandleException();
    }
    return exitCode;
}

int main(int argc, char **argv)
{
    return MainBlock(argc, argv);
}
