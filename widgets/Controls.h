// The controls a form is built from. Each is the Qt widget itself, placed by
// SetBounds in client pixels, with the few properties the window sets.
#pragma once

#include "widgets/Colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace widgets {

// Centred text that wraps at word breaks and never takes the focus.
class TLabel : public QLabel {
  public:
    explicit TLabel(QWidget* owner);

    void SetBounds(int left, int top, int width, int height);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TColor FontColor() const { return FontColor_; }
    void SetFontColor(TColor colour);

    // A label that sizes itself takes the extent of its text on one line.
    // One that does not wraps its text in its box, and where the text needs
    // more lines than the box holds, the box grows, up and down alike, rather
    // than cut it. Either way the label keeps the centre of its box, so a
    // font wider than the layout was drawn for spreads to both sides.
    void SetAutoSize(bool autoSize);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void FitToText();

    QRect Box_;
    TColor FontColor_ = clWindowText;
    bool AutoSize_ = false;
};

class TButton : public QPushButton {
  public:
    explicit TButton(QWidget* owner);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    // Called on a click by mouse or keyboard.
    std::function<void()> OnClick;
};

class TCheckBox : public QCheckBox {
  public:
    explicit TCheckBox(QWidget* owner);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }

    // A caption wider than the box widens the box to the right, so a font
    // wider than the layout was drawn for never cuts it off.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    bool Checked() const { return isChecked(); }
    // Does not call OnClick: only the user's toggles do.
    void SetChecked(bool checked) { setChecked(checked); }

    // Called after the user toggled the box by mouse or keyboard.
    std::function<void()> OnClick;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void WidenToCaption();
};

// A list the user picks one item from and cannot type into.
class TComboBox : public QComboBox {
  public:
    explicit TComboBox(QWidget* owner);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }

    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
};

} // namespace widgets
