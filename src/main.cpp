// Start-up: the application object, the settings of the whole process, its
// title, the forms in a fixed order, and the event loop, which ends when the
// main window closes.
#include "about.h"
#include "platform/application.h"
#include "process_settings.h"
#include "telo.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    platform::Application application(argc, argv);
    UseProcessSettings();
    // The desktop entry's id is the Wayland app id; X11 matches the entry by
    // the window class, which is the program's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KavloTrimesk"));
    QCoreApplication::setApplicationName(QStringLiteral("kavlotrimesk"));
    application.setTitle(QString::fromUtf8(split::ProgramTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/program-icon.png")));
    application.createForm(Form1);
    application.createForm(AboutBox);
    return application.run();
}
