/*
 * Sends the three kinds of message box through ShowBox, which hands the box to an installed
 * handler or else shows a modal Qt box and waits until it is closed.
 */
#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {

TMessageBoxHandler &MessageBoxHandler()
{
    // Built at the first call, so it exists before any use.
    static TMessageBoxHandler handler;
    return handler;
}

void ShowBox(
    const QString &kind, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (const TMessageBoxHandler &handler = MessageBoxHandler()) {
        // The handler gets the text as passed, CR LF included.
        handler(kind, caption, text);
        return;
    }
    // Texts keep their CR LF line ends; the box breaks lines at LF alone.
    QMessageBox box(icon, caption,
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok);
    // Otherwise Qt would guess the format, and a message containing tags could be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    ShowBox(
        QStringLiteral("message"), QMessageBox::NoIcon, QCoreApplication::applicationName(), text);
}

void ShowErrorBox(const QString &text)
{
    ShowBox(
        QStringLiteral("error"), QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

int MessageBoxInformation(const QString &text)
{
    constexpr int okResult = 1;
    ShowBox(QStringLiteral("information"), QMessageBox::Information, QString(), text);
    return okResult;
}

void SetMessageBoxHandler(TMessageBoxHandler handler)
{
    MessageBoxHandler() = std::move(handler);
}
