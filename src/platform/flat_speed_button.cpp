/*
 * Draws the button from two pieces of state, the base class's down flag and hot_, which the enter
 * and leave handlers change before asking for a repaint.
 */
#include "platform/flat_speed_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace platform {
namespace {

constexpr int FrameWidth = 1;
constexpr int TextMargin = 4;

} // namespace

FlatSpeedButton::FlatSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

QSize FlatSpeedButton::sizeHint() const {
    const QSize textSize = fontMetrics().size(Qt::TextHideMnemonic, text());
    // Frame and margin count on both sides, so the hint is the text plus 2 * (1 + 4) = 10 pixels
    // each way.
    const int margin = 2 * (FrameWidth + TextMargin);
    return textSize + QSize(margin, margin);
}

void FlatSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool down = isDown();
    if (down || hot_) {
        qDrawShadePanel(&painter, rect(), palette(), down, FrameWidth);
    }
    // The caption moves with the face when the button is pressed.
    const QRect textRect = down ? rect().translated(1, 1) : rect();
    // The mnemonic flag matches the one in sizeHint, so the text is measured as it is drawn.
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextHideMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

void FlatSpeedButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatSpeedButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace platform
