#include "widgets/Form.h"

#include "widgets/Controls.h"
#include "widgets/qt/QtNative.h"

#include <QFontDatabase>
#include <QScreen>

namespace widgets {

namespace {

QWidget* OwnerWindow(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    return form != nullptr ? QtWidget(*form) : nullptr;
}

} // namespace

FormWindow::FormWindow(QWidget* parent, TForm& form) : QWidget(parent, Qt::Window), Form(form) {
    ApplyWindowFlags();
}

void FormWindow::ApplyWindowFlags() {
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
    if (Shown_) return;
    Shown_ = true;
    if (Position == TPosition::poScreenCenter && screen() != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    for (TControl* control : Form.TabOrder()) {
        QWidget* widget = QtWidget(*control);
        if (widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

TForm::TForm(TComponent* owner) : TComponent(owner), Native_(std::make_unique<Native>()) {
    Native_->Window = new FormWindow(OwnerWindow(owner), *this);
}

TForm::~TForm() {
    // The controls' widgets live in the window: they go first.
    DestroyComponents();
    delete Native_->Window.data();
}

void TForm::SetCaption(const std::string& caption) {
    Caption_ = caption;
    Native_->Window->setWindowTitle(QtText(caption));
}

void TForm::SetClientSize(int width, int height) {
    FormWindow& window = *Native_->Window;
    window.resize(width, height);
    if (window.BorderStyle == TBorderStyle::bsSingle) window.setFixedSize(width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    FormWindow& window = *Native_->Window;
    window.BorderStyle = style;
    if (style == TBorderStyle::bsSingle) window.setFixedSize(window.size());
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

} // namespace widgets
