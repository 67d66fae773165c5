// The application's one kind of message: a modal box with the application
// title as its caption, a text, no icon and a single OK button.
#pragma once

#include <QString>

namespace platform {

// Shows the box over the main form, centred on the screen, and returns once
// the user has closed it. The whole application is blocked meanwhile.
void showSimpleMessage(const QString& text);

} // namespace platform
