// Modal display that no window system can turn into a dead program.
//
// A modal dialog can be hidden by routes the program is never told about: a
// window manager's or compositor's minimise, a taskbar, a pager, a script
// that unmaps it, a tiling desktop's scratchpad. It would still block the
// windows below it, and the user would see a program that takes no input.
// So each modal session keeps its dialog until the user answers it: whenever
// the dialog is out of sight and the user turns to a window it blocks, the
// dialog comes back, mapped, on screen and in front.
#pragma once

class QDialog;

namespace platform {

// Shows `dialog` application-modal and returns its result once the user has
// answered it (its buttons, Enter, Escape, its close button). Nothing else
// ends the session; meanwhile the windows it blocks refuse to be closed.
int runModal(QDialog& dialog);

} // namespace platform
