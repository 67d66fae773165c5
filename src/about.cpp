#include "about.h"
#include "program_version.h"

#include <QStringList>

TAboutBox::TAboutBox(QWidget* parent) : platform::DialogForm(parent) {
    setupUi(this);
    // The form says where the version goes; the number is the build's.
    Version->setText(Version->text().arg(QStringLiteral(KAVLO_VERSION)));
    // Labels are as wide as their text in the font at hand, which is not the
    // font they were designed in.
    for (QLabel* label : {ProductName, Version, Copyright, Label1}) {
        label->adjustSize();
    }
    // The program's icon, drawn once for the screen's pixel density (its
    // "@2x" twin on a high-density screen): the box keeps its size.
    ProgramIcon->setPixmap(windowIcon().pixmap(ProgramIcon->size(), devicePixelRatio()));
    setDefaultButton(SpeedButton1);
    // Nothing in the box takes the focus, so a screen reader reads the box
    // itself when it opens: its name and this description. The labels are
    // for the box and say so; a reader would otherwise show, on a braille
    // display, the one label of three words or more instead of this.
    setAccessibleDescription(
        QStringList{ProductName->text(), Version->text(), Copyright->text()}.join(
            QStringLiteral(", ")));
    for (QLabel* label : {ProductName, Version, Copyright}) {
        label->setBuddy(this);
    }
}

// Closing a modal dialog ends its modal display with a cancel result.
void TAboutBox::SpeedButton1Click() {
    close();
}
