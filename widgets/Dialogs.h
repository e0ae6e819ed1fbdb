#pragma once
// The program's message boxes. All are modal and return when the user has closed them.

#include <QString>

#include <functional>

//! The plain box: caption the application title, no icon, an OK button.
void ShowMessage(const QString &text);

//! The error box of exceptions: caption the application title, the critical icon, OK.
void ShowErrorBox(const QString &text);

//! The information box with an OK button and no caption of its own: the caption is left empty,
//! and the window system shows its default title there (on X11 Qt puts the application's name).
//! Returns the result of the OK button, 1.
int MessageBoxInformation(const QString &text);

//! Replaces the boxes, for tests: every box is handed to the handler instead of being shown,
//! with its kind ("message", "error" or "information"), its caption and its text. nullptr
//! brings the real boxes back.
using TMessageBoxHandler
    = std::function<void(const QString &kind, const QString &caption, const QString &text)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);
