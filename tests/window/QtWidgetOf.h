// The Qt widgets behind the window's forms and controls, for tests that
// click and type into them as a user would.
#pragma once

#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/qt/QtNative.h"

#include <QWidget>

#include <initializer_list>
#include <vector>

template <class Widget = QWidget> Widget* WidgetOf(const widgets::TControl* control) {
    return static_cast<Widget*>(widgets::QtWidget(*control));
}

inline QWidget* WidgetOf(const widgets::TForm* form) {
    return widgets::QtWidget(*form);
}

inline std::vector<QWidget*> WidgetsOf(std::initializer_list<const widgets::TControl*> controls) {
    std::vector<QWidget*> widgets;
    for (const widgets::TControl* control : controls)
        widgets.push_back(WidgetOf(control));
    return widgets;
}
