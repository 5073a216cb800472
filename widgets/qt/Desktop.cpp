/*
 * Has the desktop open a local file in its usual program and reports whether that worked.
 */
#include "widgets/Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace widgets {

bool OpenDocument(const std::string& path) {
    // Built as a local file's URL, a name containing "#" or "%" stays whole.
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

} // namespace widgets
