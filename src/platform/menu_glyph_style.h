// Menus that show each item's glyph at the size it was drawn: the glyph
// column is as wide as the largest glyph of the menu, an item is as tall as
// its glyph needs, and no glyph is scaled to a common icon size (a 24 × 22
// glyph would otherwise shrink to 16 × 14).
#pragma once

#include <QProxyStyle>

namespace platform {

class MenuGlyphStyle : public QProxyStyle {
    Q_OBJECT

public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace platform
