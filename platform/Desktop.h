#pragma once

#include <QString>

//! Opens the file with the program the desktop associates with it (its "open" action). Tells
//! whether the desktop took the request; it does not wait for the program.
bool OpenDocument(const QString &path);
