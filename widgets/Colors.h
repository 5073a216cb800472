// Colours as the window names them: fixed RGB values, or system colours that
// follow the desktop's palette.
#pragma once

#include <QColor>
#include <QPalette>

namespace widgets {

class TColor {
  public:
    static constexpr TColor Rgb(int red, int green, int blue) {
        return TColor(false, QPalette::NoRole, red, green, blue);
    }
    static constexpr TColor System(QPalette::ColorRole role) { return TColor(true, role, 0, 0, 0); }

    // The colour to paint with now. A system colour is read from the
    // application's palette, never a widget's, which may have been recoloured.
    QColor Resolve() const;

    friend constexpr bool operator==(const TColor&, const TColor&) = default;

  private:
    constexpr TColor(bool system, QPalette::ColorRole role, int red, int green, int blue)
        : System_(system), Role_(role), Red_(red), Green_(green), Blue_(blue) {}

    bool System_;
    QPalette::ColorRole Role_;
    int Red_;
    int Green_;
    int Blue_;
};

inline constexpr TColor clWindowText = TColor::System(QPalette::WindowText);
inline constexpr TColor clBtnFace = TColor::System(QPalette::Button);
inline constexpr TColor clRed = TColor::Rgb(255, 0, 0);
inline constexpr TColor clGreen = TColor::Rgb(0, 128, 0);

} // namespace widgets
