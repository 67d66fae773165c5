// What the form layer tells screen readers beyond Qt's own: the roles of its
// own widgets, and spoken announcements.
#pragma once

#include <QString>

class QWidget;

namespace platform {

// Makes the form layer's widgets appear with their proper roles. Called once
// the application object exists; calling it again does nothing.
void installAccessibility();

// Has a screen reader say the title of `widget`'s window and then `text`,
// politely, after what it is saying now. `widget` is the window or control
// the text is about.
void announce(QWidget* widget, const QString& text);

} // namespace platform
