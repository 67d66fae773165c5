#include "platform/tool_bar.h"

#include <QPainter>

namespace platform {

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An etched line: dark over light.
    painter.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
    painter.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
}

} // namespace platform
