// Start-up: the application object, the settings of the whole process, its
// title, the forms in a fixed order, and the event loop, which ends when the
// main window closes.
#include "about.h"
#include "platform/application.h"
#include "platform/startup_trace.h"
#include "process_settings.h"
#include "telo.h"

#include <QApplication>
#include <QIcon>

namespace trace = platform::startup_trace;

int main(int argc, char* argv[]) {
    trace::mark("main");
    platform::Application application(argc, argv);
    UseProcessSettings();
    // The desktop entry's id is the Wayland app id; X11 matches the entry by
    // the window class, which is the program's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KavloTrimesk"));
    QCoreApplication::setApplicationName(QStringLiteral("kavlotrimesk"));
    application.setTitle(QString::fromUtf8(split::ProgramTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/program-icon.png")));
    trace::mark("application object");
    application.createForm(Form1);
    trace::mark("main window built");
    application.createForm(AboutBox);
    trace::mark("about box built");
    trace::markFirstPaint(Form1);
    return application.run();
}
