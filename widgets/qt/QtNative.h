// What the Qt backend keeps of each form and control, for the backend's own
// files and for the tests that drive the widgets through Qt.
#pragma once

#include "widgets/Colors.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"

#include <QEventLoop>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string_view>

namespace widgets {

struct TControl::Native {
    explicit Native(QWidget* widget) : Widget(widget) {}
    virtual ~Native() { delete Widget.data(); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // Places the control in its box of client pixels.
    virtual void Place(const QRect& box) { Widget->setGeometry(box); }

    QPointer<QWidget> Widget;
};

// The window of a form.
class FormWindow : public QWidget {
  public:
    FormWindow(QWidget* parent, TForm& form);

    TForm& Form;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    TBorderIcons BorderIcons;
    TPosition Position = TPosition::poDesigned;

    void ApplyWindowFlags();
    // Gives the focus to the first control of the Tab order that takes it.
    void FocusFirst();

    // Runs while the form is shown modally.
    QPointer<QEventLoop> ModalLoop;

  protected:
    void showEvent(QShowEvent* event) override;
    // Return and Esc press the form's default and cancel buttons.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool Shown_ = false;
};

struct TForm::Native {
    QPointer<FormWindow> Window;
};

// The Qt widget behind a form or a control.
inline QWidget* QtWidget(const TForm& form) {
    return form.NativePart().Window;
}
inline QWidget* QtWidget(const TControl& control) {
    return control.NativePart().Widget;
}

// The colour to paint with now. A system colour is read from the
// application's palette, never a widget's, which may have been recoloured.
QColor QtColor(TColor colour);

// A text of the program's as Qt shows it (see DisplayText).
QString QtText(std::string_view text);

// Qt's form of a file dialog's filter: one "description (masks)" entry per
// pair.
QStringList QtNameFilters(std::string_view filter);

} // namespace widgets
