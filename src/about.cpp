#include "about.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : platform::DialogForm(parent) {
    setupUi(this);
}

// Closing a modal dialog ends its modal display with a cancel result.
void TAboutBox::SpeedButton1Click() {
    close();
}
