#pragma once

#include "platform/Pipe.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QCloseEvent;
class QKeyEvent;
class TImage;

namespace Ui {
class TExecution;
}

//! The messages of the fixation pipe, one byte each.
namespace PipeByte {
inline constexpr uint8_t KeyboardFixation = 0;
inline constexpr uint8_t ComKeyFixation = 1; //!< the serial-port button; nothing writes it yet
inline constexpr uint8_t Stop = 255;
} // namespace PipeByte

//! The 16-bit key codes of the keys FormKeyDown handles; 0 means the key has been consumed.
namespace VirtualKey {
inline constexpr quint16 None = 0;
inline constexpr quint16 Escape = 0x1B;
inline constexpr quint16 Space = 0x20;
inline constexpr quint16 F4 = 0x73;
} // namespace VirtualKey

//! The key code of a Qt key, or VirtualKey::None for a key that FormKeyDown leaves alone.
quint16 VirtualKeyOf(int qtKey);

//! The full-screen trial window: shows the scenes on Image1 and turns Space and Esc into bytes on
//! the fixation pipe. It is a top-level window owned by its owner through Qt's parent, hidden
//! until a run shows it; closing it only hides it.
//!
//! The pipe's write end is only used here, not owned: the main window closes it at shut-down,
//! which ends the reader.
class TExecution : public QWidget
{
    Q_OBJECT

public:
    TExecution(QWidget *AOwner, THandle APipeWrite);
    ~TExecution() override;

    TImage *Image1() const;

    //! Covers the primary screen and takes the keyboard. The geometry is set here because
    //! without a window manager showFullScreen() alone keeps the old size.
    void ShowFullScreen();

    //! Esc (any modifiers) sends the stop, Space (any modifiers) a fixation, Alt+F4 is swallowed;
    //! each of them sets Key to VirtualKey::None. Every other key is left as it is.
    void FormKeyDown(quint16 &Key, Qt::KeyboardModifiers Shift);
    //! A close request only hides the window.
    void FormClose(QCloseEvent &event);

    void SendStop();
    void SendFixation();
    //! Writes one byte into the pipe; a failed write is not noticed, the key simply does nothing.
    void SendByte(uint8_t byte);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TExecution> ui;
    THandle FPipeWrite;
};

//! The one trial window; the main window creates it, owns it and clears this pointer.
extern TExecution *Execution;
