// The program's one kind of message: a modal box with the program's title as
// its caption, a text, no icon and a single OK button.
#pragma once

#include <QString>

class QWidget;

namespace platform {

// The caption of every box. Deliberately not Qt's application display name,
// which Qt would append to every window title.
void setMessageTitle(const QString& title);

// Shows the box over `parent`, the window it belongs to, centred on the
// screen, and returns once the user has closed it. The whole application is
// blocked meanwhile.
void showSimpleMessage(QWidget* parent, const QString& text);

} // namespace platform
