// Keeps windows from being squeezed below the size they first showed at.
//
// Qt on Wayland takes whatever size the compositor offers, even below a
// window's minimum, and where the compositor leaves the title bar to the
// client, Qt takes its own title bar out of a size that never had one: the
// window's bottom would be cut off. In the normal state a Wayland window's
// size is its own to choose, so it takes its size back.
#pragma once

class QApplication;

namespace platform {

// Watches every top-level widget of the application from now on.
void keepLeastSizes(QApplication& application);

} // namespace platform
