/*
 * Runs a form's window: its frame, first placement, keyboard handling and modal life. The form's
 * setters store their values in the FormWindow, which turns them into window flags at once and
 * uses the position when it is first shown. ShowModal waits in a nested event loop that
 * SetModalResult ends; Esc and the close button go through the same call, so a modal form has one
 * way out. ModalLoop is set only during that wait and tells the window that it is modal.
 */
#include "widgets/Form.h"

#include "widgets/Controls.h"
#include "widgets/qt/QtNative.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace widgets {

namespace {

// A null owner, or one that is not a form, gives no parent, and the window then stands on its own.
QWidget* OwnerWindow(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    return form != nullptr ? QtWidget(*form) : nullptr;
}

} // namespace

// Qt::Window keeps it a separate window even with a parent. The parent still deletes it, which is
// why the form holds it through a QPointer.
FormWindow::FormWindow(QWidget* parent, TForm& form) : QWidget(parent, Qt::Window), Form(form) {
    ApplyWindowFlags();
}

// CustomizeWindowHint switches off Qt's default decorations, so only those named here appear.
// Dialogs ignore BorderIcons, and only a sizeable window can have a maximize button. Changing the
// flags of a visible window hides it, so the style belongs before Show.
void FormWindow::ApplyWindowFlags() {
    if (BorderStyle == TBorderStyle::bsDialog) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        return;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (BorderIcons.Minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (BorderIcons.Maximize && BorderStyle == TBorderStyle::bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (BorderStyle == TBorderStyle::bsSingle) flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placement and first focus happen once; a form shown again stays where the user left it.
    if (Shown_) return;
    Shown_ = true;
    // The frame, title bar included, is what gets centred, because move() places the frame's
    // corner. A frame of 400 by 300 on a free area of 1920 by 1040 from 0,0 goes to 760,370.
    QRect frame = frameGeometry();
    if (Position == TPosition::poScreenCenter && screen() != nullptr) {
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    } else if (Position == TPosition::poOwnerFormCenter && parentWidget() != nullptr) {
        frame.moveCenter(parentWidget()->frameGeometry().center());
        move(frame.topLeft());
    }
    FocusFirst();
}

void FormWindow::FocusFirst() {
    // Disabled controls and those Tab does not reach, such as labels, are passed over; if none is
    // left, the focus stays as it was.
    for (TControl* control : Form.TabOrder()) {
        QWidget* widget = QtWidget(*control);
        if (widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Receives the keys that the focused widget did not use itself. The first enabled button that
// matches, in the order of Components, is pressed.
void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    for (TComponent* component : Form.Components()) {
        auto* button = dynamic_cast<TButton*>(component);
        if (button == nullptr || !button->Enabled()) continue;
        if ((enter && button->Default()) || (escape && button->Cancel())) {
            static_cast<QPushButton*>(QtWidget(*button))->click();
            // Returning at once keeps one key press to one button.
            return;
        }
    }
    // A modal form without a cancel button still closes on Esc; otherwise the key goes on to Qt.
    if (escape && ModalLoop != nullptr) {
        Form.SetModalResult(TModalResult::mrCancel);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Without a result the loop in ShowModal would go on waiting behind a closed window. A result
    // already chosen is kept.
    if (ModalLoop != nullptr && Form.ModalResult() == TModalResult::mrNone)
        Form.SetModalResult(TModalResult::mrCancel);
    QWidget::closeEvent(event);
}

TForm::TForm(TComponent* owner) : TComponent(owner), Native_(std::make_unique<Native>()) {
    Native_->Window = new FormWindow(OwnerWindow(owner), *this);
}

TForm::~TForm() {
    // The controls' widgets live in the window: they go first.
    DestroyComponents();
    // The pointer is null when the owner's window has already deleted this one, and the delete
    // then does nothing.
    delete Native_->Window.data();
}

void TForm::SetCaption(const std::string& caption) {
    Caption_ = caption;
    Native_->Window->setWindowTitle(QtText(caption));
}

void TForm::SetClientSize(int width, int height) {
    FormWindow& window = *Native_->Window;
    window.resize(width, height);
    // The size is pinned here and in SetBorderStyle, so the two may be called in either order.
    if (window.BorderStyle != TBorderStyle::bsSizeable) window.setFixedSize(width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    FormWindow& window = *Native_->Window;
    window.BorderStyle = style;
    if (style != TBorderStyle::bsSizeable) window.setFixedSize(window.size());
    window.ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    Native_->Window->BorderIcons = icons;
    Native_->Window->ApplyWindowFlags();
}

void TForm::SetPosition(TPosition position) {
    Native_->Window->Position = position;
}

void TForm::SetColor(TColor colour) {
    FormWindow& window = *Native_->Window;
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QtColor(colour));
    window.setPalette(colours);
    window.setAutoFillBackground(true);
}

void TForm::SetFont(const std::string& family, int pixelHeight) {
    // The families Debian and others ship with Arial's metrics.
    const QString sameWidths[] = {QString::fromStdString(family), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Arimo"), QStringLiteral("Arial")};
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The first installed family wins, beginning with the one asked for; with none installed the
    // desktop's general font stays. The window's font passes on to its controls, whose labels and
    // check boxes then measure themselves again.
    for (const QString& candidate : sameWidths) {
        if (QFontDatabase::hasFamily(candidate)) {
            font = QFont(candidate);
            break;
        }
    }
    font.setPixelSize(pixelHeight);
    Native_->Window->setFont(font);
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    TabOrder_.assign(controls);
    // Qt links the controls in pairs, so the pairs must run in order: A to B, then B to C.
    for (std::size_t i = 1; i < TabOrder_.size(); ++i)
        QWidget::setTabOrder(QtWidget(*TabOrder_[i - 1]), QtWidget(*TabOrder_[i]));
}

void TForm::Show() {
    Native_->Window->show();
}

void TForm::Close() {
    Native_->Window->close();
}

bool TForm::Visible() const {
    return Native_->Window->isVisible();
}

TModalResult TForm::ShowModal() {
    FormWindow& window = *Native_->Window;
    ModalResult_ = TModalResult::mrNone;
    // Qt applies the modality when a window is shown, so it is set first.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // showEvent moves the focus only at the first showing; this covers the later ones.
    window.FocusFirst();
    QEventLoop loop;
    window.ModalLoop = &loop;
    // A result set while the window was being shown had no loop to quit, and exec() would then
    // wait for another.
    if (ModalResult_ == TModalResult::mrNone) loop.exec(QEventLoop::DialogExec);
    window.ModalLoop = nullptr;
    window.hide();
    // Not every platform hands the activation back when a modal window
    // closes; the owner must get its focus back.
    QWidget* owner = window.parentWidget();
    if (owner != nullptr && owner->isVisible()) owner->activateWindow();
    return ModalResult_;
}

// Setting mrNone does not end the wait. With any other result, quit() lets the running handler
// finish before ShowModal goes on.
void TForm::SetModalResult(TModalResult result) {
    ModalResult_ = result;
    if (result != TModalResult::mrNone && Native_->Window->ModalLoop != nullptr)
        Native_->Window->ModalLoop->quit();
}

} // namespace widgets
