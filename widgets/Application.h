#pragma once

#include <QApplication>
#include <QString>

#include <deque>
#include <utility>

//! The application object. Its title is the caption of the message boxes and the name that a
//! window without a caption of its own shows. An exception that reaches the event loop does not end
//! the program: its message is shown in the error box, and the loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    void SetTitle(const QString &title);
    QString Title() const;

    bool notify(QObject *receiver, QEvent *event) override;

    //! Shows the text in the error box. While an error box is open, further errors wait and
    //! are shown one after the other once it has been closed.
    void ShowException(const QString &message);

private:
    std::deque<QString> FPendingErrors;
    bool FShowingErrors = false;
};

//! Shows the exception being handled in the error box, as the event loop does for one that
//! reaches it. Call it only inside a catch block.
void HandleException();

//! Shows the message in the error box, as HandleException does for an exception's message.
void ShowExceptionMessage(const QString &message);

//! Runs call; an exception it throws is shown in the error box and goes no further. Qt must not
//! be unwound by an exception, so every handler that Qt calls runs inside this.
template<class TCall> void RunGuarded(TCall &&call)
{
    try {
        std::forward<TCall>(call)();
    } catch (...) {
        HandleException();
    }
}

//! connect() of a signal to a handler of receiver that runs through RunGuarded. As with
//! connect(), the handler takes the signal's first arguments.
template<class TSender, class TSignal, class TReceiver, class TOwner, class... TArgs>
QMetaObject::Connection ConnectGuarded(
    const TSender *sender, TSignal signal, TReceiver *receiver, void (TOwner::*handler)(TArgs...))
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](TArgs... args) {
        RunGuarded([&] { (receiver->*handler)(std::forward<TArgs>(args)...); });
    });
}

//! connect() of a signal to a call without arguments that runs through RunGuarded, for as long
//! as context lives.
template<class TSender, class TSignal, class TCall>
QMetaObject::Connection ConnectGuarded(
    const TSender *sender, TSignal signal, const QObject *context, TCall call)
{
    return QObject::connect(
        sender, signal, context, [call = std::move(call)] { RunGuarded(call); });
}
