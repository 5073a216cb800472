/*
 * Turns the program's colours and texts into Qt's, reading system colours from the application's
 * palette at the time of the call.
 */
#include "widgets/qt/QtNative.h"

#include "widgets/Text.h"

#include <QGuiApplication>
#include <QPalette>

namespace widgets {

QColor QtColor(TColor colour) {
    if (!colour.IsSystem()) return QColor(colour.Red(), colour.Green(), colour.Blue());
    // Every system colour but BtnFace comes out as the text colour.
    const QPalette::ColorRole role =
        colour.SystemColor() == TSystemColor::BtnFace ? QPalette::Button : QPalette::WindowText;
    return QGuiApplication::palette().color(QPalette::Active, role);
}

QString QtText(std::string_view text) {
    return QString::fromStdU16String(DisplayText(text));
}

} // namespace widgets
