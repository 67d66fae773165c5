// Keeps windows from staying maximised or minimised when they offer no such
// button.
//
// Some title bars drawn by the toolkit (Qt's own Wayland decorations) offer
// maximise and minimise buttons whatever the window's flags say. A maximise
// that a window does not offer is undone at once; a window whose size is
// limited is let grow to the size the window system asked for meanwhile: a
// Wayland compositor ends a client whose maximised window keeps another
// size. A minimised window that offers no minimise is shown again: Wayland
// has no way back from minimised for a client, and a hidden modal dialog
// would leave a program that takes no input.
#pragma once

class QApplication;

namespace platform {

// Watches every top-level widget of the application from now on.
void refuseUnofferedWindowStates(QApplication& application);

} // namespace platform
