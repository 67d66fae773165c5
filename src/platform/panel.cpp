#include "platform/panel.h"

#include <QPainter>

namespace platform {
namespace {

// Draws a one-pixel ring inside `rect`, the top and left edges in `topLeft`
// and the bottom and right edges in `bottomRight`, and shrinks `rect` past it.
void drawRing(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), topLeft);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
    rect.adjust(1, 1, -1, -1);
}

void drawBevel(QPainter& painter, QRect& rect, const QPalette& palette, Panel::Bevel bevel) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    switch (bevel) {
    case Panel::Raised:
        drawRing(painter, rect, light, dark);
        break;
    case Panel::Lowered:
        drawRing(painter, rect, dark, light);
        break;
    case Panel::None:
        break;
    }
}

} // namespace

Panel::Panel(QWidget* parent) : QFrame(parent) {
    // Panels are opaque in the palette's window colour.
    setAutoFillBackground(true);
}

void Panel::setBevelOuter(Bevel bevel) {
    bevelOuter_ = bevel;
    update();
}

void Panel::setBevelInner(Bevel bevel) {
    bevelInner_ = bevel;
    update();
}

void Panel::setSingleBorder(bool single) {
    singleBorder_ = single;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect rect = this->rect();
    if (singleBorder_) {
        const QColor line = palette().color(QPalette::Shadow);
        drawRing(painter, rect, line, line);
    }
    drawBevel(painter, rect, palette(), bevelOuter_);
    drawBevel(painter, rect, palette(), bevelInner_);
}

} // namespace platform
