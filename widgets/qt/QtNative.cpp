#include "widgets/Colors.h"

#include <QGuiApplication>

namespace widgets {

QColor TColor::Resolve() const {
    if (System_) return QGuiApplication::palette().color(QPalette::Active, Role_);
    return QColor(Red_, Green_, Blue_);
}

} // namespace widgets
