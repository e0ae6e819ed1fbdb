#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class TWSampleTimer;
}

//! The clock window: the computer's local time to the hundredth of a second in large digits, for
//! taking stopwatch calibration pairs. Modal while shown; it destroys itself when it closes.
class TWSampleTimer : public QDialog
{
    Q_OBJECT

public:
    explicit TWSampleTimer(QWidget *owner = nullptr);
    ~TWSampleTimer() override;

    //! The form's components, for the handlers and for tests.
    Ui::TWSampleTimer &Form() const { return *ui; }

    void FormCreate();
    void Timer1Timer();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormClose();

    QTimer *Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TWSampleTimer> ui;
};
