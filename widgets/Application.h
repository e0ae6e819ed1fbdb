#pragma once

#include <QApplication>
#include <QString>

#include <deque>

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
