// Start-up: the application object, the settings of the whole process, the
// main window, and the event loop.
#include "process_settings.h"
#include "telo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    useProcessSettings(application);
    TForm1 Form1;
    Form1.show();
    // Qt ends the loop when the last primary window closes. The main window
    // is the only one: the about box and the message boxes are its own
    // windows, which neither keep the program alive, hidden or shown, nor end
    // it when they close.
    return QApplication::exec();
}
