// Keeps windows that offer no maximise button from staying maximised.
//
// Some title bars drawn by the toolkit (Qt's own Wayland decorations) offer a
// maximise button whatever the window's flags say. A maximise that a window
// does not offer is undone at once. A window whose size is limited is let
// grow to the size the window system asked for meanwhile: a Wayland
// compositor ends a client whose maximised window keeps another size.
#pragma once

class QApplication;

namespace platform {

// Watches every top-level widget of the application from now on.
void refuseUnofferedMaximise(QApplication& application);

} // namespace platform
