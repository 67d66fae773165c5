// What the whole process uses, set once after the application object exists:
// the font the forms were designed in, the style that draws their menu
// glyphs, and Qt's own texts in Slovak.
#pragma once

void UseProcessSettings();
