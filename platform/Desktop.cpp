/*
 * Hands a local path to the desktop as a file URL.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
