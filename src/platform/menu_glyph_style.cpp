#include "platform/menu_glyph_style.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace platform {
namespace {

// Space kept above and below a glyph within its item.
constexpr int GlyphMargin = 1;

// The size a picture was drawn at: its smallest pixmap, the others being its
// high-density twins. Empty for an icon without pixmaps of fixed size.
QSize glyphSize(const QIcon& icon) {
    const QList<QSize> sizes = icon.availableSizes();
    const auto smallest = std::min_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    return smallest == sizes.end() ? QSize() : *smallest;
}

// The glyph unscaled, centred on a square of `side`: the style then finds a
// pixmap of exactly the size it asks for and has nothing to scale.
QIcon centredOnSquare(const QIcon& icon, int side, qreal ratio) {
    const QSize glyph = glyphSize(icon);
    if (!glyph.isValid() || glyph.width() > side || glyph.height() > side) {
        return icon;
    }
    QIcon square;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
        QPixmap canvas(QSize(side, side) * ratio);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawPixmap((side - glyph.width()) / 2, (side - glyph.height()) / 2,
                           icon.pixmap(glyph, ratio, mode));
        painter.end();
        square.addPixmap(canvas, mode);
    }
    return square;
}

} // namespace

int MenuGlyphStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (const auto* menu = qobject_cast<const QMenu*>(widget);
        menu != nullptr && metric == PM_SmallIconSize) {
        for (const QAction* action : menu->actions()) {
            const QSize glyph = glyphSize(action->icon());
            value = std::max({value, glyph.width(), glyph.height()});
        }
    }
    return value;
}

QSize MenuGlyphStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && item != nullptr && qobject_cast<const QMenu*>(widget) != nullptr) {
        result.setHeight(
            std::max(result.height(), glyphSize(item->icon).height() + 2 * GlyphMargin));
    }
    return result;
}

void MenuGlyphStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr || item->icon.isNull() ||
        qobject_cast<const QMenu*>(widget) == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem square(*item);
    square.icon = centredOnSquare(item->icon, pixelMetric(PM_SmallIconSize, option, widget),
                                  painter->device()->devicePixelRatio());
    QProxyStyle::drawControl(element, &square, painter, widget);
}

} // namespace platform
