// Keeping windows on the screens that show them: a window keeps the place it
// was given wherever it fits, and moves just enough to be whole where it does
// not (a large scale, a small screen, a monitor removed).
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace platform {

// Where a frame of `frame`'s size goes so as to lie within `area`, moved as
// little as possible; a frame larger than the area keeps its top left corner
// inside it, where the title bar is.
QPoint fittedCorner(const QRect& frame, const QRect& area);

// Moves a top-level window, frame included, within the available area of the
// screen it is on.
void fitOnScreen(QWidget* window);

} // namespace platform
