/*
 * Backs each control with a Qt widget that is a child of the owning form's window. A concrete
 * control's constructor creates the widget and stores it in Native_, which deletes it later; until
 * then no other method may run, since they all reach the widget through Native_. Captions, colours
 * and hints are kept as the program gave them, while the enabled state, the check marks and the
 * chosen list item live in the widget alone. Clicks travel the other way, from the widget's event
 * or signal to the control's handler.
 */
#include "widgets/Controls.h"

#include "widgets/Application.h"
#include "widgets/Form.h"
#include "widgets/Text.h"
#include "widgets/qt/QtNative.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

namespace widgets {

namespace {

class LabelWidget : public QLabel {
  public:
    explicit LabelWidget(QWidget* parent) : QLabel(parent) {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::NoFocus);
    }

    // Works out the label's geometry from Box, never from the current geometry, so that repeated
    // fits do not drift.
    void FitToText() {
        QRect fitted = Box;
        if (AutoSize) {
            // The text is measured unwrapped and centred across the box, with its top kept. In a
            // box at left 10 and 100 wide, a text 40 wide gets left 40.
            const QSize extent = fontMetrics().size(0, text());
            fitted.setSize(extent);
            fitted.moveCenter(Box.center());
            fitted.moveTop(Box.top());
        } else {
            // A wrapped text too tall for its box grows equally up and down. With a box at top 100
            // and 20 high, a text needing 50 is placed at top 85, 50 high. A text that fits leaves
            // the box as it is.
            const int needed = heightForWidth(Box.width());
            if (needed > Box.height()) {
                fitted.setHeight(needed);
                fitted.moveTop(Box.top() - (needed - Box.height()) / 2);
            }
        }
        setGeometry(fitted);
    }

    // The bounds as last asked for; the widget's real geometry may differ from them.
    QRect Box;
    bool AutoSize = false;
    std::function<void()> Clicked;

  protected:
    // A font set on the form's window reaches its children as this event, and the text then
    // measures differently.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) FitToText();
    }
    // A click is a press and a release of the left button on the label.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so the position is checked to let the user drag away from a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            CallHandler(Clicked);
    }
};

struct LabelNative : TControl::Native {
    explicit LabelNative(LabelWidget* label) : Native(label), Label(label) {}
    // SetBounds arrives here for a label: the box is remembered for later fits rather than applied
    // directly.
    void Place(const QRect& box) override {
        Label->Box = box;
        Label->FitToText();
    }
    LabelWidget* Label;
};

class CheckBoxWidget : public QCheckBox {
  public:
    explicit CheckBoxWidget(QWidget* parent) : QCheckBox(parent) {}

    // Only widens the box, so that a caption is not cut off; a caption of 130 pixels in a box of
    // 100 makes it 130, while a shorter one leaves the width alone.
    void WidenToCaption() {
        const int needed = sizeHint().width();
        if (needed > width()) resize(needed, height());
    }

  protected:
    void changeEvent(QEvent* event) override {
        QCheckBox::changeEvent(event);
        if (event->type() == QEvent::FontChange) WidenToCaption();
    }
};

// The cast is unchecked: Widget must be the class the control's constructor created, or a base of
// it.
template <class Widget> Widget& As(const TControl& control) {
    return static_cast<Widget&>(*QtWidget(control));
}

} // namespace

TControl::TControl(TForm* owner) : TComponent(owner) {}

TControl::~TControl() = default;

void TControl::SetBounds(int left, int top, int width, int height) {
    Native_->Place(QRect(left, top, width, height));
}

// Qt also answers false while the window around the control is disabled, whatever SetEnabled was
// last given.
bool TControl::Enabled() const {
    return Native_->Widget->isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    Native_->Widget->setEnabled(enabled);
}

TLabel::TLabel(TForm* owner) : TControl(owner) {
    auto* label = new LabelWidget(QtWidget(*owner));
    // OnClick is looked up at each click, so a handler assigned or replaced after construction is
    // the one that runs.
    label->Clicked = [this] {
        if (OnClick) OnClick();
    };
    Native_ = std::make_unique<LabelNative>(label);
}

// Any cursor but the hand gives the label back its parent's cursor.
void TLabel::SetCursor(TCursor cursor) {
    Cursor_ = cursor;
    if (cursor == TCursor::crHandPoint)
        QtWidget(*this)->setCursor(Qt::PointingHandCursor);
    else
        QtWidget(*this)->unsetCursor();
}

void TLabel::SetCaption(const std::string& caption) {
    Caption_ = caption;
    auto& label = As<LabelWidget>(*this);
    label.setText(QtText(caption));
    label.FitToText();
}

// Only the text's role changes in a copy of the palette. A system colour is resolved at this call
// and stays fixed afterwards.
void TLabel::SetFontColor(TColor colour) {
    FontColor_ = colour;
    QWidget& label = *QtWidget(*this);
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, QtColor(colour));
    label.setPalette(colours);
}

void TLabel::SetAutoSize(bool autoSize) {
    AutoSize_ = autoSize;
    auto& label = As<LabelWidget>(*this);
    label.AutoSize = autoSize;
    label.FitToText();
}

// The tip is built from Hint_ as it stands at this call; an empty hint or a false showHint removes
// it.
void TLabel::SetShowHint(bool showHint) {
    ShowHint_ = showHint;
    // A tool tip that looks like markup is read as markup: the hint is
    // turned into markup that shows its text as it stands, in its own lines.
    const bool shown = showHint && !Hint_.empty();
    QtWidget(*this)->setToolTip(
        shown ? Qt::convertFromPlainText(QString::fromStdU16String(TipText(Hint_))) : QString());
}

TButton::TButton(TForm* owner) : TControl(owner) {
    auto* button = new QPushButton(QtWidget(*owner));
    // Return and Enter press a focused button, as Space does.
    button->setAutoDefault(true);
    // FormWindow's key handling presses buttons through click(), which emits this same signal, so
    // mouse and keyboard both end in Click().
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    Native_ = std::make_unique<Native>(button);
}

// Outside a QDialog, Qt gives a default button its look only; FormWindow::keyPressEvent reads
// Default() to make Return press it.
void TButton::SetDefault(bool isDefault) {
    Default_ = isDefault;
    As<QPushButton>(*this).setDefault(isDefault);
}

void TButton::SetCaption(const std::string& caption) {
    Caption_ = caption;
    As<QPushButton>(*this).setText(QtText(caption));
}

TCheckBox::TCheckBox(TForm* owner) : TControl(owner) {
    auto* box = new CheckBoxWidget(QtWidget(*owner));
    // `clicked` comes from the user's toggles only, never from setChecked.
    QObject::connect(box, &QCheckBox::clicked, box, [this] { CallHandler(OnClick); });
    Native_ = std::make_unique<Native>(box);
}

void TCheckBox::SetCaption(const std::string& caption) {
    Caption_ = caption;
    auto& box = As<CheckBoxWidget>(*this);
    box.setText(QtText(caption));
    box.WidenToCaption();
}

bool TCheckBox::Checked() const {
    return As<QCheckBox>(*this).isChecked();
}

void TCheckBox::SetChecked(bool checked) {
    As<QCheckBox>(*this).setChecked(checked);
}

TRadioButton::TRadioButton(TForm* owner) : TControl(owner) {
    // The radio buttons of one window are one group: Qt's own rule.
    Native_ = std::make_unique<Native>(new QRadioButton(QtWidget(*owner)));
}

// The width needed is measured with the font the button has at this call.
void TRadioButton::SetCaption(const std::string& caption) {
    Caption_ = caption;
    auto& button = As<QRadioButton>(*this);
    button.setText(QtText(caption));
    const int needed = button.sizeHint().width();
    if (needed > button.width()) button.resize(needed, button.height());
}

bool TRadioButton::Checked() const {
    return As<QRadioButton>(*this).isChecked();
}

// Checking one button unchecks the others in the window. Unchecking the checked one of several has
// no effect, because Qt keeps one of the group checked.
void TRadioButton::SetChecked(bool checked) {
    As<QRadioButton>(*this).setChecked(checked);
}

TComboBox::TComboBox(TForm* owner) : TControl(owner) {
    auto* list = new QComboBox(QtWidget(*owner));
    list->setEditable(false);
    Native_ = std::make_unique<Native>(list);
}

// Clearing the list drops the choice, and Qt then selects the first item added: ItemIndex is 0
// afterwards, or -1 for an empty list. An index therefore has to be set after the items.
void TComboBox::SetItems(const std::vector<std::string>& items) {
    Items_ = items;
    auto& list = As<QComboBox>(*this);
    list.clear();
    for (const std::string& item : items)
        list.addItem(QtText(item));
}

int TComboBox::ItemIndex() const {
    return As<QComboBox>(*this).currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    As<QComboBox>(*this).setCurrentIndex(index);
}

} // namespace widgets
