// The controls a form is built from, each placed by SetBounds in the form's
// client pixels at 96 dots per inch.
#pragma once

#include "widgets/Colors.h"
#include "widgets/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

class TForm;

// The pointer's shape over a control.
enum class TCursor { crDefault, crHandPoint };

// What a modal form answers: mrNone while it is open.
enum class TModalResult { mrNone, mrOk, mrCancel };

class TControl : public TComponent {
  public:
    ~TControl() override;

    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const;
    void SetEnabled(bool enabled);

    // What the backend keeps of the control; for the backend and its tests.
    struct Native;
    Native& NativePart() const { return *Native_; }

  protected:
    explicit TControl(TForm* owner);

    std::unique_ptr<Native> Native_;
};

// Centred text that wraps at word breaks and never takes the focus.
class TLabel : public TControl {
  public:
    explicit TLabel(TForm* owner);

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& caption);

    TColor FontColor() const { return FontColor_; }
    void SetFontColor(TColor colour);

    // A label that sizes itself takes the extent of its text on one line.
    // One that does not wraps its text in its box, and where the text needs
    // more lines than the box holds, the box grows, up and down alike, rather
    // than cut it. Either way the label keeps the centre of its box, so a
    // font wider than the layout was drawn for spreads to both sides.
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool autoSize);

    // The tip shown while the pointer rests on the label, line breaks kept
    // and longer lines broken at spaces as TipText breaks them, when there is
    // one and ShowHint is on (as it is unless turned off).
    const std::string& Hint() const { return Hint_; }
    void SetHint(const std::string& hint) {
        Hint_ = hint;
        SetShowHint(ShowHint_);
    }
    bool ShowHint() const { return ShowHint_; }
    void SetShowHint(bool showHint);

    // The pointer over the label; a hand says the label can be clicked.
    TCursor Cursor() const { return Cursor_; }
    void SetCursor(TCursor cursor);

    // Called on a click by mouse; a label never takes the focus.
    std::function<void()> OnClick;

  private:
    std::string Caption_;
    TColor FontColor_ = clWindowText;
    TCursor Cursor_ = TCursor::crDefault;
    bool AutoSize_ = false;
    std::string Hint_;
    bool ShowHint_ = true;
};

class TButton : public TControl {
  public:
    explicit TButton(TForm* owner);

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& caption);

    // Called on a click by mouse or keyboard.
    std::function<void()> OnClick;

    // Return presses the default button wherever the focus is in a modal
    // form, Esc the cancel one; a button with a modal result ends its modal
    // form with that answer after OnClick.
    bool Default() const { return Default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return Cancel_; }
    void SetCancel(bool isCancel) { Cancel_ = isCancel; }
    TModalResult ModalResult() const { return ModalResult_; }
    void SetModalResult(TModalResult result) { ModalResult_ = result; }

    // What a click does: OnClick, then the modal result.
    void Click();

  private:
    std::string Caption_;
    bool Default_ = false;
    bool Cancel_ = false;
    TModalResult ModalResult_ = TModalResult::mrNone;
};

class TCheckBox : public TControl {
  public:
    explicit TCheckBox(TForm* owner);

    // A caption wider than the box widens the box to the right, so a font
    // wider than the layout was drawn for never cuts it off.
    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& caption);

    bool Checked() const;
    // Does not call OnClick: only the user's toggles do.
    void SetChecked(bool checked);

    // Called after the user toggled the box by mouse or keyboard.
    std::function<void()> OnClick;

  private:
    std::string Caption_;
};

// One of the radio buttons of a form: checking one unchecks the others.
class TRadioButton : public TControl {
  public:
    explicit TRadioButton(TForm* owner);

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& caption);

    bool Checked() const;
    void SetChecked(bool checked);

  private:
    std::string Caption_;
};

// A list the user picks one item from and cannot type into.
class TComboBox : public TControl {
  public:
    explicit TComboBox(TForm* owner);

    const std::vector<std::string>& Items() const { return Items_; }
    void SetItems(const std::vector<std::string>& items);

    int ItemIndex() const;
    void SetItemIndex(int index);

  private:
    std::vector<std::string> Items_;
};

} // namespace widgets
