// Modal display that no window system can turn into a dead program.
//
// A modal dialog can be hidden by routes the program is never told about: a
// compositor's or window manager's minimise, a taskbar, a pager, a script.
// The dialog then still blocks the windows below it, and the user sees a
// program that takes no input. So a modal dialog stays in session until the
// user answers it, whatever hides it meanwhile, and it comes back in front
// whenever the user turns to a window it blocks.
#pragma once

class QApplication;
class QDialog;
class QWidget;

namespace platform {

// Shows `dialog` application-modal and returns its result once the user has
// answered it (its buttons, Enter, Escape, its close button). Hiding it by
// any other route does not end the session: it is shown again.
int runModal(QDialog& dialog);

// Brings a shown modal window back in front of the windows it blocks, out of
// the minimised state if it was put there.
void bringBack(QWidget* modal);

// From now on, when a window blocked by a modal one becomes active (the user
// clicked it, a taskbar or script activated it), the modal window comes back.
void bringModalWindowsBackOnDemand(QApplication& application);

} // namespace platform
