#include "trial/ExecutionForm.h"

#include "ui_Execution.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TExecution *Execution = nullptr;

namespace {

// The modifier keys the user holds; the keypad and group-switch flags are not among them.
constexpr Qt::KeyboardModifiers HeldModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

quint16 VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_F4:
        return VirtualKey::F4;
    default:
        return VirtualKey::None;
    }
}

TExecution::TExecution(QWidget *AOwner, THandle APipeWrite)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TExecution>()),
      FPipeWrite(APipeWrite)
{
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

TExecution::~TExecution()
{
    if (Execution == this) {
        Execution = nullptr;
    }
}

TImage *TExecution::Image1() const
{
    return ui->Image1;
}

void TExecution::ShowFullScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
}

void TExecution::FormKeyDown(quint16 &Key, Qt::KeyboardModifiers Shift)
{
    switch (Key) {
    case VirtualKey::Escape:
        SendStop();
        Key = VirtualKey::None;
        break;
    case VirtualKey::Space:
        SendFixation();
        Key = VirtualKey::None;
        break;
    case VirtualKey::F4:
        if (Shift == Qt::AltModifier) {
            Key = VirtualKey::None;
        }
        break;
    default:
        break;
    }
}

void TExecution::FormClose(QCloseEvent &event)
{
    event.ignore();
    // A window manager takes Alt+F4 for itself before the key reaches the window and asks for
    // a close instead; the borderless trial window is offered no other close by the desktop, so
    // a close from the window system is Alt+F4 and must leave the run on screen.
    if (event.spontaneous()) {
        return;
    }
    hide();
}

void TExecution::SendStop()
{
    SendByte(PipeByte::Stop);
}

void TExecution::SendFixation()
{
    SendByte(PipeByte::KeyboardFixation);
}

void TExecution::SendByte(uint8_t byte)
{
    static_cast<void>(WriteFile(FPipeWrite, byte));
}

// Image1 takes no focus, so the window gets every key first; auto-repeats count as key-downs.
void TExecution::keyPressEvent(QKeyEvent *event)
{
    quint16 key = VirtualKeyOf(event->key());
    if (key != VirtualKey::None) {
        FormKeyDown(key, event->modifiers() & HeldModifiers);
        if (key == VirtualKey::None) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TExecution::closeEvent(QCloseEvent *event)
{
    FormClose(*event);
}
