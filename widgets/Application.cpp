#include "widgets/Application.h"

#include "widgets/Dialogs.h"

#include "platform/Thread.h"

#include <QScopeGuard>

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Worker threads hand their calls to this thread; a queued call wakes the event loop.
    SetMainThread();
    SetWakeMainThread([this] {
        QMetaObject::invokeMethod(
            this, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    });
}

TApplication::~TApplication()
{
    SetWakeMainThread(nullptr);
}

// The title is the application's name, which windows without a caption of their own show. It is
// not set as Qt's display name: X11 would append that to every caption ("Время — Velnara").
void TApplication::SetTitle(const QString &title)
{
    setApplicationName(title);
}

QString TApplication::Title() const
{
    return applicationName();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

void TApplication::ShowException(const QString &message)
{
    FPendingErrors.push_back(message);
    if (FShowingErrors)
        return;
    FShowingErrors = true;
    const auto reset = qScopeGuard([this] { FShowingErrors = false; });
    while (!FPendingErrors.empty()) {
        const QString text = FPendingErrors.front();
        FPendingErrors.pop_front();
        ShowErrorBox(text);
    }
}

namespace {

QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

void HandleException()
{
    ShowExceptionMessage(CurrentExceptionMessage());
}

void ShowExceptionMessage(const QString &message)
{
    if (auto *application = qobject_cast<TApplication *>(QCoreApplication::instance()))
        application->ShowException(message);
    else
        ShowErrorBox(message);
}
