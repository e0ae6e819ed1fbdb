#include "core/USettings.h"
#include "platform/Random.h"
#include "platform/SignalNotifier.h"
#include "trial/ExecutionThread.h"
#include "ui/Unit1.h"
#include "widgets/Application.h"

#include <csignal>
#include <memory>

//! The program from start-up to shut-down; returns the exit code of the message loop.
int MainBlock(int argc, char **argv)
{
    // The application comes first: it marks this thread as the user-interface thread and takes
    // the worker threads' hand-offs into its loop.
    TApplication app(argc, argv);
    // A logout, a shutdown or Ctrl+C in the terminal ends the program as closing the main window
    // does: the message loop ends, and the shut-down below stops the run and writes the settings.
    const TSignalNotifier endSignals({ SIGTERM, SIGHUP, SIGINT });
    ConnectGuarded(&endSignals, &TSignalNotifier::Received, &app, [] { TApplication::exit(0); });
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
