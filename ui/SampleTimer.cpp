#include "ui/SampleTimer.h"

#include "ui_WSampleTimer.h"

#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "widgets/Application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

//! The unit's own table; every clock window fills it again when it is created.
TTwoDigits TwoDigits;

constexpr int TickInterval = 1; // the shortest period the system grants

} // namespace

TWSampleTimer::TWSampleTimer(QWidget *owner)
    : QDialog(owner,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TWSampleTimer>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(TickInterval);
    ConnectGuarded(Timer1, &QTimer::timeout, this, &TWSampleTimer::Timer1Timer);

    FormCreate();
    Timer1->start();
}

TWSampleTimer::~TWSampleTimer() = default;

void TWSampleTimer::FormCreate()
{
    FillTwoDigits(TwoDigits);
    // Qt widgets paint off screen and copy the result whole already: the label never flickers.
}

void TWSampleTimer::Timer1Timer()
{
    const std::string text = ClockText(GetLocalTime(), TwoDigits);
    // A tick comes every millisecond; repaint only when the hundredths move on.
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (ui->Label1->text() != shown) {
        ui->Label1->setText(shown);
    }
}

void TWSampleTimer::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    constexpr Qt::KeyboardModifiers held
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (Key == Qt::Key_Escape && !(Shift & held)) {
        close();
    }
}

void TWSampleTimer::FormClose()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TWSampleTimer::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // Esc belongs to FormKeyDown alone: the dialog would reject itself on a plain Esc.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWSampleTimer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the whole desktop, not over the owner; the frame is known once shown. A
    // window restored from the task bar stays where the user left it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!event->spontaneous() && screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->virtualGeometry().center());
        move(frame.topLeft());
    }
}

void TWSampleTimer::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}
