/*
 * Wraps the system's static, button and combo box windows as the controls of a form. Each
 * constructor makes a native part, which creates a child window of the form and gives it the
 * form's font; the setters then work by messages to that window. Boxes are kept unscaled, and
 * Layout turns them into pixels, so it runs again when the box changes, when a text or list the
 * size depends on changes, and when the form rescales. Clicks travel the other way: the form
 * receives WM_COMMAND, finds the control by its window handle and calls Notify.
 */
#include "widgets/Controls.h"

#include "widgets/Application.h"
#include "widgets/Form.h"
#include "widgets/Text.h"
#include "widgets/win32/Win32Native.h"

#include <algorithm>

namespace widgets {

namespace {

// Room beyond a measured text: Windows and wine measure the same text
// differently by a pixel or two, and a cut letter is worse than a gap.
constexpr int TextSlack = 12;

int SystemMetric(int index, UINT dpi) {
    using Call = int WINAPI(int, UINT);
    // Looked up once, at the first call. Without the function the dpi is ignored and
    // GetSystemMetrics answers.
    static auto* const forDpi = User32Function<Call>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, dpi) : GetSystemMetrics(index);
}

// Scales edges, not widths, so two boxes that share an edge still share it after rounding.
RECT Scaled(const TForm::Native& form, const RECT& box) {
    return {form.Scale(box.left), form.Scale(box.top), form.Scale(box.right),
            form.Scale(box.bottom)};
}

void Move(HWND window, const RECT& place) {
    MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top,
               TRUE);
}

// SS_NOTIFY is needed for STN_CLICKED, and for the label's window to see the mouse at all;
// SS_NOPREFIX shows an ampersand as it is.
struct LabelNative : TControl::Native {
    LabelNative(TLabel& label, TForm& form)
        : Native(form, L"STATIC", SS_CENTER | SS_NOPREFIX | SS_NOTIFY), Label(label) {}

    // See TLabel::SetAutoSize: the label keeps the centre of its box.
    void Layout() override {
        const TForm::Native& form = Form.NativePart();
        const RECT box = Scaled(form, Box);
        const std::wstring text = ScreenText(Label.Caption());
        RECT place = box;
        if (Label.AutoSize()) {
            const SIZE extent = form.MeasureText(text);
            const int width = extent.cx + form.Scale(TextSlack);
            // A box from 100 to 200 with a width of 60 gives 120 to 180. A width of 140 gives 80
            // to 220: the label spills over both sides alike.
            place.left = (box.left + box.right - width) / 2;
            place.right = place.left + width;
            place.bottom = box.top + extent.cy;
        } else {
            // Static text is drawn from the top of its window: the window is
            // the text's height, in the middle of the box.
            const int height = form.MeasureText(text, box.right - box.left).cy;
            place.top = (box.top + box.bottom - height) / 2;
            place.bottom = place.top + height;
        }
        Move(Handle, place);
    }

    void Notify(WORD code) override {
        if (code == STN_CLICKED) CallHandler(Label.OnClick);
    }

    TLabel& Label;
};

struct ButtonNative : TControl::Native {
    explicit ButtonNative(TButton& button, TForm& form)
        : Native(form, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP), Button(button) {}

    // OnCommand also calls this with BN_CLICKED for Return and Esc, so the keys and the mouse take
    // one path.
    void Notify(WORD code) override {
        if (code == BN_CLICKED) Button.Click();
    }

    TButton& Button;
};

// A caption wider than a box widens it to the right.
void PlaceWidened(const TControl::Native& control, const std::string& caption) {
    const TForm::Native& form = control.Form.NativePart();
    RECT place = Scaled(form, control.Box);
    // The mark, a gap, the text and the slack: with 15 + 4 + 80 + 12 = 111, a box 90 wide grows to
    // 111, while one 150 wide stays as it is.
    const int needed = SystemMetric(SM_CXMENUCHECK, form.Dpi) + form.Scale(4) +
                       form.MeasureText(ScreenText(caption)).cx + form.Scale(TextSlack);
    place.right = std::max(place.right, place.left + needed);
    Move(control.Handle, place);
}

struct CheckBoxNative : TControl::Native {
    // BS_AUTOCHECKBOX flips the mark before BN_CLICKED is sent, so OnClick already reads the new
    // state from Checked.
    explicit CheckBoxNative(TCheckBox& box, TForm& form)
        : Native(form, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP), Box_(box) {}

    void Layout() override { PlaceWidened(*this, Box_.Caption()); }

    void Notify(WORD code) override {
        if (code == BN_CLICKED) CallHandler(Box_.OnClick);
    }

    TCheckBox& Box_;
};

// Checked by hand rather than by the system's group of windows, which Tab
// order and WS_GROUP on every control would split: a click checks the
// button and unchecks every other radio button of the form.
struct RadioButtonNative : TControl::Native {
    explicit RadioButtonNative(TRadioButton& button, TForm& form)
        : Native(form, L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP), Button(button) {}

    void Layout() override { PlaceWidened(*this, Button.Caption()); }

    void Notify(WORD code) override {
        // BS_RADIOBUTTON does not check itself on a click; without this call the mark would not
        // move.
        if (code == BN_CLICKED) Button.SetChecked(true);
    }

    TRadioButton& Button;
};

struct ComboBoxNative : TControl::Native {
    explicit ComboBoxNative(TComboBox& list, TForm& form)
        : Native(form, L"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL), List(list) {}

    // A drop-down list's window reaches down over its open list; the closed
    // list is as high as its selection field makes it.
    void Layout() override {
        const TForm::Native& form = Form.NativePart();
        RECT place = Scaled(form, Box);
        const int height = place.bottom - place.top;
        // The selection field's height leaves out the border: a box 21 high with edges of 2 gives
        // 21 - 6 = 15. The index -1 below means that field, not a row of the list.
        const int edges = GetSystemMetrics(SM_CYEDGE) * 2 + 2;
        SendMessageW(Handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                     std::max(1, height - edges));
        // An empty list still opens one row high. Three items at scale 1 add 13 * 3 + 4 = 43
        // pixels below the closed box.
        const int items = std::max<std::size_t>(List.Items().size(), 1);
        place.bottom += form.Scale(13) * items + form.Scale(4);
        Move(Handle, place);
    }

    TComboBox& List;
};

} // namespace

// The window starts without a size until Layout places it. It gets no identifier of its own, so
// the form can tell its controls apart only by handle. The font stays the form's property and is
// not deleted here.
TControl::Native::Native(TForm& form, const wchar_t* windowClass, DWORD style) : Form(form) {
    const TForm::Native& owner = form.NativePart();
    // Each control is a group of its own, so the arrow keys never move the
    // focus from one to the next as they would in a dialog box.
    Handle = CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | WS_GROUP | style, 0, 0, 0,
                             0, owner.Window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(owner.Font), FALSE);
}

TControl::Native::~Native() {
    // The window may be gone already: destroying the form's window destroys its children while the
    // C++ objects live on.
    if (Handle != nullptr && IsWindow(Handle)) DestroyWindow(Handle);
}

void TControl::Native::Layout() {
    Move(Handle, Scaled(Form.NativePart(), Box));
}

TControl::TControl(TForm* owner) : TComponent(owner) {}

TControl::~TControl() = default;

void TControl::SetBounds(int left, int top, int width, int height) {
    // The box holds edges, not sizes: (10, 20, 100, 25) is kept as {10, 20, 110, 45}.
    Native_->Box = {left, top, left + width, top + height};
    Native_->Layout();
}

bool TControl::Enabled() const {
    return IsWindowEnabled(Native_->Handle);
}

void TControl::SetEnabled(bool enabled) {
    EnableWindow(Native_->Handle, enabled);
}

// The owner must not be null, here as in the other controls: it is dereferenced to make the native
// part.
TLabel::TLabel(TForm* owner) : TControl(owner) {
    Native_ = std::make_unique<LabelNative>(*this, *owner);
}

void TLabel::SetCaption(const std::string& caption) {
    // Stored before Layout runs, which measures the stored caption and not the window's text.
    Caption_ = caption;
    SetWindowTextW(Native_->Handle, ScreenText(caption).c_str());
    Native_->Layout();
}

void TLabel::SetFontColor(TColor colour) {
    FontColor_ = colour;
    // The colour is applied only while painting, in WM_CTLCOLORSTATIC, so the label has to be
    // painted again.
    InvalidateRect(Native_->Handle, nullptr, TRUE);
}

void TLabel::SetAutoSize(bool autoSize) {
    AutoSize_ = autoSize;
    Native_->Layout();
}

void TLabel::SetCursor(TCursor cursor) {
    // The form sets the pointer over the label (WM_SETCURSOR).
    Cursor_ = cursor;
}

void TLabel::SetShowHint(bool showHint) {
    ShowHint_ = showHint;
    // An empty text makes SetTip take the tip away.
    const std::u16string tip = showHint ? TipText(Hint_) : std::u16string();
    Native_->Form.NativePart().SetTip(Native_->Handle, std::wstring(tip.begin(), tip.end()));
}

TButton::TButton(TForm* owner) : TControl(owner) {
    Native_ = std::make_unique<ButtonNative>(*this, *owner);
}

void TButton::SetDefault(bool isDefault) {
    Default_ = isDefault;
    // This changes the look only. Return finds its button in OnCommand, which asks each button for
    // Default.
    SendMessageW(Native_->Handle, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// No Layout here: a button keeps its box whatever its caption.
void TButton::SetCaption(const std::string& caption) {
    Caption_ = caption;
    SetWindowTextW(Native_->Handle, ScreenText(caption).c_str());
}

TCheckBox::TCheckBox(TForm* owner) : TControl(owner) {
    Native_ = std::make_unique<CheckBoxNative>(*this, *owner);
}

void TCheckBox::SetCaption(const std::string& caption) {
    Caption_ = caption;
    SetWindowTextW(Native_->Handle, ScreenText(caption).c_str());
    Native_->Layout();
}

bool TCheckBox::Checked() const {
    return SendMessageW(Native_->Handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    // BM_SETCHECK sends no BN_CLICKED, so a change made by the program does not run OnClick.
    SendMessageW(Native_->Handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TRadioButton::TRadioButton(TForm* owner) : TControl(owner) {
    Native_ = std::make_unique<RadioButtonNative>(*this, *owner);
}

void TRadioButton::SetCaption(const std::string& caption) {
    Caption_ = caption;
    SetWindowTextW(Native_->Handle, ScreenText(caption).c_str());
    Native_->Layout();
}

bool TRadioButton::Checked() const {
    return SendMessageW(Native_->Handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool checked) {
    SendMessageW(Native_->Handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // Unchecking leaves the others alone, so a form can have no radio button checked.
    if (!checked) return;
    for (TComponent* component : Native_->Form.Components()) {
        auto* other = dynamic_cast<TRadioButton*>(component);
        if (other != nullptr && other != this)
            SendMessageW(other->NativePart().Handle, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

TComboBox::TComboBox(TForm* owner) : TControl(owner) {
    Native_ = std::make_unique<ComboBoxNative>(*this, *owner);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    Items_ = items;
    // Resetting also clears the selection: ItemIndex is -1 until an item is selected again. The
    // list is unsorted, so its indexes match those of Items_.
    SendMessageW(Native_->Handle, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageW(Native_->Handle, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(ScreenText(item).c_str()));
    // The height of the open list depends on the number of items.
    Native_->Layout();
}

int TComboBox::ItemIndex() const {
    // CB_ERR, which is -1, comes back when nothing is selected; SetItemIndex(-1) clears the
    // selection in turn.
    return static_cast<int>(SendMessageW(Native_->Handle, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(Native_->Handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace widgets
