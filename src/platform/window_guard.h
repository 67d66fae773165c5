// Each top-level window's size rules, kept by one guard per window.
//
// - A maximise the window does not offer is undone. Window managers and
//   compositors maximise by routes of their own (a title double-click, a
//   window menu, a taskbar, a script), and Qt's own Wayland title bars offer
//   the button whatever the window's flags say. The window first takes the
//   size it is given (a Wayland compositor ends a client whose maximised
//   window keeps another size), and asks once, after it was drawn, to leave
//   the state; a window system that insists (a kiosk) gets its way.
// - The size the window first showed at is its least size: the window
//   system is told it as the minimum (but for a sizeable window on Wayland,
//   where Qt would hold it there against a tiling compositor), and no window
//   grows beyond the screens; neither hint ever exceeds what the screens can
//   show, frame included.
// - A window squeezed below its least size by no more than its frame (Qt's
//   own title bar taken out of a size that never held one, which a
//   compositor may send back) takes its size back once. A window given less
//   by a window system that decides sizes itself (a tiling desktop, a small
//   or scaled screen) keeps what it is given; its form scrolls.
// - The window moves back onto its screen once it was framed, and whenever
//   the screens change; larger than its screen, it takes what the screen
//   holds.
#pragma once

#include <QSize>
#include <QStringView>

class QApplication;

namespace platform {

// The minimum size a window whose least size is `least` tells the window
// system `platformName` (as QGuiApplication names it).
QSize toldMinimumSize(QStringView platformName, bool sizeable, QSize least);

// Guards every top-level widget of the application from its first showing on.
void guardWindows(QApplication& application);

} // namespace platform
