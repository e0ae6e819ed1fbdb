#pragma once
// Answers a modal window that exec() shows, from inside its own event loop, without ever leaving a
// test waiting in that loop.

#include <QApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

//! Calls act with the first modal window that opens within a few seconds from now, from its own
//! event loop: it looks again at every pass of the loop, so a window that opens late is still
//! met. A window that act leaves open is closed at once when the test has failed, else a few
//! seconds later, failing the test. The timers end with scope.
inline void WhenModalOpens(QObject &scope, std::function<void(QWidget &)> act)
{
    auto *poll = new QTimer(&scope);
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, act = std::move(act)] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            act(*modal);
            if (QApplication::activeModalWidget() != modal)
                return;
            if (testing::Test::HasFailure()) {
                modal->close();
                return;
            }
            QTimer::singleShot(5000, modal, [modal] {
                ADD_FAILURE() << "the modal window was left open";
                modal->close();
            });
        } else if (deadline.hasExpired()) {
            poll->deleteLater();
            poll->stop();
        }
    });
    poll->start(0);
}
