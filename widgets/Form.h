// A top-level window laid out in client pixels at 96 dots per inch.
#pragma once

#include "widgets/Colors.h"
#include "widgets/Component.h"
#include "widgets/Controls.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

class TControl;

// bsDialog: the fixed frame of a dialog box, with no icon and no minimize.
enum class TBorderStyle { bsSizeable, bsSingle, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poOwnerFormCenter };

// The buttons of the title bar; close is always there.
struct TBorderIcons {
    bool Minimize = true;
    bool Maximize = true;
};

class TForm : public TComponent {
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& caption);

    // At 96 dots per inch; a screen set to more scales the whole layout.
    void SetClientSize(int width, int height);
    // bsSingle fixes the size the client area has when the form is shown.
    void SetBorderStyle(TBorderStyle style);
    void SetBorderIcons(TBorderIcons icons);
    void SetPosition(TPosition position);
    void SetColor(TColor colour);

    // The font every control takes over, at the pixel height the layout was
    // drawn for. Where the system lacks the family, it is replaced by one
    // that fills the layout as the missing one did.
    void SetFont(const std::string& family, int pixelHeight);

    // The order in which Tab visits the controls; the first one that can
    // take the focus has it when the form opens.
    void SetTabOrder(std::initializer_list<TControl*> controls);
    const std::vector<TControl*>& TabOrder() const { return TabOrder_; }

    void Show();
    void Close();
    bool Visible() const;

    // Shows the form over its owner, which takes no input meanwhile, until
    // a button with a modal result is pressed (Return presses the default
    // one) or the form is closed (Esc, or its close box: mrCancel).
    TModalResult ShowModal();
    TModalResult ModalResult() const { return ModalResult_; }
    // Ends ShowModal with `result` when it is not mrNone.
    void SetModalResult(TModalResult result);

    // What the backend keeps of the window; for the backend and its tests.
    struct Native;
    Native& NativePart() const { return *Native_; }

  private:
    std::string Caption_;
    TModalResult ModalResult_ = TModalResult::mrNone;
    std::vector<TControl*> TabOrder_;
    std::unique_ptr<Native> Native_;
};

} // namespace widgets
