// Colours as the window names them: fixed RGB values, or system colours that
// follow the desktop's scheme.
#pragma once

namespace widgets {

enum class TSystemColor { WindowText, BtnFace };

class TColor {
  public:
    static constexpr TColor Rgb(int red, int green, int blue) {
        return TColor(false, TSystemColor::WindowText, red, green, blue);
    }
    static constexpr TColor System(TSystemColor colour) { return TColor(true, colour, 0, 0, 0); }

    // A system colour is looked up by the backend each time it is painted
    // with, so it follows the desktop when its scheme changes.
    constexpr bool IsSystem() const { return System_; }
    constexpr TSystemColor SystemColor() const { return SystemColor_; }
    constexpr int Red() const { return Red_; }
    constexpr int Green() const { return Green_; }
    constexpr int Blue() const { return Blue_; }

    friend constexpr bool operator==(const TColor&, const TColor&) = default;

  private:
    constexpr TColor(bool system, TSystemColor colour, int red, int green, int blue)
        : System_(system), SystemColor_(colour), Red_(red), Green_(green), Blue_(blue) {}

    bool System_;
    TSystemColor SystemColor_;
    int Red_;
    int Green_;
    int Blue_;
};

inline constexpr TColor clWindowText = TColor::System(TSystemColor::WindowText);
inline constexpr TColor clBtnFace = TColor::System(TSystemColor::BtnFace);
inline constexpr TColor clRed = TColor::Rgb(255, 0, 0);
inline constexpr TColor clGreen = TColor::Rgb(0, 128, 0);
// Dark orange: readable on the button face, and not the red of a failure.
inline constexpr TColor clDarkOrange = TColor::Rgb(176, 96, 0);

} // namespace widgets
