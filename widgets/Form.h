// A top-level window laid out in fixed client pixels.
#pragma once

#include "widgets/Colors.h"

#include <QWidget>

#include <initializer_list>
#include <vector>

namespace widgets {

enum class TBorderStyle { bsSizeable, bsSingle };
enum class TPosition { poDesigned, poScreenCenter };

// The buttons of the title bar; close is always there.
struct TBorderIcons {
    bool Minimize = true;
    bool Maximize = true;
};

class TForm : public QWidget {
  public:
    explicit TForm(QWidget* owner);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    void SetClientSize(int width, int height);
    // bsSingle fixes the size the client area has when the form is shown.
    void SetBorderStyle(TBorderStyle style);
    void SetBorderIcons(TBorderIcons icons);
    void SetPosition(TPosition position) { Position_ = position; }
    void SetColor(TColor colour);

    // The font every control takes over, at the pixel height the layout was
    // drawn for. A family the system lacks is replaced by a sans serif whose
    // letters have Arial's widths, which at this height fill the layout as
    // the missing one did; failing that, by the desktop's own sans serif.
    void SetFont(const QString& family, int pixelHeight);

    // The order in which Tab visits the controls; the first one that can
    // take the focus has it when the form opens.
    void SetTabOrder(std::initializer_list<QWidget*> controls);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyWindowFlags();

    TBorderStyle BorderStyle_ = TBorderStyle::bsSizeable;
    TBorderIcons BorderIcons_;
    TPosition Position_ = TPosition::poDesigned;
    std::vector<QWidget*> TabOrder_;
    bool Shown_ = false;
};

} // namespace widgets
