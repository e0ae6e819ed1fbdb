#pragma once
// Signals of the operating system turned into Qt signals of the event loop (the self-pipe way).

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

//! Catches the given signals for as long as it lives and emits Received for each one, in the event
//! loop of the thread that made it. The handler itself only writes the signal's number into a
//! socket pair, so that nothing else runs at the moment the signal interrupts the program. A
//! signal that is ignored when the notifier is made stays ignored (nohup's way of keeping a
//! program alive); the destructor puts the old handlers back. Where no socket pair can be made,
//! no signal is caught. One notifier at a time: a second one throws Exception.
class TSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TSignalNotifier(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~TSignalNotifier() override;

    TSignalNotifier(const TSignalNotifier &) = delete;
    TSignalNotifier &operator=(const TSignalNotifier &) = delete;

signals:
    void Received(int signalNumber);

private:
    void ReadSignals();

    struct TCaught
    {
        int Number;
        struct sigaction Old;
    };

    int FReadEnd = -1;
    int FWriteEnd = -1;
    std::vector<TCaught> FCaught;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
