// Keeps windows from staying maximised when they offer no maximise button.
//
// Window managers and compositors maximise windows by routes of their own
// (a title double-click, a window menu, a taskbar, a script), and Qt's own
// Wayland title bars offer the button whatever the window's flags say. A maximise that a window does not offer is undone once the window has
// been drawn; a window whose size is limited is let grow to the size the
// window system asked for meanwhile: a Wayland compositor ends a client whose
// maximised window keeps another size. A window system that insists gets its
// way. A minimised modal dialog is its modal session's concern.
#pragma once

class QApplication;

namespace platform {

// Watches every top-level widget of the application from now on.
void refuseUnofferedWindowStates(QApplication& application);

} // namespace platform
