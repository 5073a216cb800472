#include "widgets/Form.h"

#include <QFontDatabase>
#include <QScreen>

namespace widgets {

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    ApplyWindowFlags();
}

void TForm::SetClientSize(int width, int height) {
    resize(width, height);
    if (BorderStyle_ == TBorderStyle::bsSingle) setFixedSize(width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    BorderStyle_ = style;
    if (style == TBorderStyle::bsSingle) setFixedSize(size());
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    BorderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (BorderIcons_.Minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (BorderIcons_.Maximize && BorderStyle_ == TBorderStyle::bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (BorderStyle_ == TBorderStyle::bsSingle) flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
}

void TForm::SetColor(TColor colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour.Resolve());
    setPalette(colours);
    setAutoFillBackground(true);
}

void TForm::SetFont(const QString& family, int pixelHeight) {
    // The families Debian and others ship with Arial's metrics.
    const QString sameWidths[] = {family, QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Arimo"), QStringLiteral("Arial")};
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const QString& candidate : sameWidths) {
        if (QFontDatabase::hasFamily(candidate)) {
            font = QFont(candidate);
            break;
        }
    }
    font.setPixelSize(pixelHeight);
    setFont(font);
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> controls) {
    TabOrder_.assign(controls);
    for (std::size_t i = 1; i < TabOrder_.size(); ++i)
        QWidget::setTabOrder(TabOrder_[i - 1], TabOrder_[i]);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Shown_) return;
    Shown_ = true;
    if (Position_ == TPosition::poScreenCenter && screen() != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    for (QWidget* control : TabOrder_) {
        if (control->isEnabled() && control->focusPolicy() & Qt::TabFocus) {
            control->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

} // namespace widgets
