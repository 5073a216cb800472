#include "widgets/Controls.h"

#include "widgets/Application.h"

#include <QEvent>
#include <QFontMetrics>

namespace widgets {

TLabel::TLabel(QWidget* owner) : QLabel(owner) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    Box_ = QRect(left, top, width, height);
    FitToText();
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    FitToText();
}

void TLabel::SetFontColor(TColor colour) {
    FontColor_ = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour.Resolve());
    setPalette(colours);
}

void TLabel::SetAutoSize(bool autoSize) {
    AutoSize_ = autoSize;
    FitToText();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitToText();
}

void TLabel::FitToText() {
    QRect fitted = Box_;
    if (AutoSize_) {
        const QSize extent = fontMetrics().size(0, text());
        fitted.setSize(extent);
        fitted.moveCenter(Box_.center());
        fitted.moveTop(Box_.top());
    } else {
        const int needed = heightForWidth(Box_.width());
        if (needed > Box_.height()) {
            fitted.setHeight(needed);
            fitted.moveTop(Box_.top() - (needed - Box_.height()) / 2);
        }
    }
    setGeometry(fitted);
}

TButton::TButton(QWidget* owner) : QPushButton(owner) {
    // Return and Enter press a focused button, as Space does.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] { CallHandler(OnClick); });
}

TCheckBox::TCheckBox(QWidget* owner) : QCheckBox(owner) {
    // `clicked` comes from the user's toggles only, never from setChecked.
    connect(this, &QCheckBox::clicked, this, [this] { CallHandler(OnClick); });
}

void TCheckBox::SetCaption(const QString& caption) {
    setText(caption);
    WidenToCaption();
}

void TCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) WidenToCaption();
}

void TCheckBox::WidenToCaption() {
    const int needed = sizeHint().width();
    if (needed > width()) resize(needed, height());
}

TComboBox::TComboBox(QWidget* owner) : QComboBox(owner) {
    setEditable(false);
}

void TComboBox::SetItems(const QStringList& items) {
    clear();
    addItems(items);
}

} // namespace widgets
