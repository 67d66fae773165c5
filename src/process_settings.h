// What the whole process uses, set once after the application object exists
// and before any window: the program's identity on the desktop, the caption
// of its message boxes, the font the forms were designed in, the style that
// draws their menu glyphs, Qt's own texts in Slovak, what screen readers and
// window managers need from the form layer, and the allocator's return of
// large blocks. main() and the form tests both start with it.
#pragma once

class QApplication;

void useProcessSettings(QApplication& application);
