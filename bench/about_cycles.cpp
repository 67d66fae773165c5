// Resident memory and native windows over repeated showings of the about
// box: opened through its menu command and closed with O.K., as a user
// would, over the program's own forms. Prints the RSS and the number of
// native windows created for the box so far, before the first cycle and
// every `every` cycles.
//
//   QT_QPA_PLATFORM=wayland build/bench/about_cycles [cycles] [every]
#include "about.h"
#include "own_rss.h"
#include "process_settings.h"
#include "telo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlatformSurfaceEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the native surfaces created for one window.
class SurfaceCount : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            ++created;
        }
        return false;
    }
    int created = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    useProcessSettings(application);
    TForm1 Form1;
    auto* aboutBox = Form1.findChild<TAboutBox*>();
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 500;
    const int every = argc > 2 ? std::atoi(argv[2]) : 50;

    SurfaceCount surfaces;
    int done = 0;
    // Closes the box once it is on screen; the next cycle starts when the
    // menu command returns.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        QWindow* window = aboutBox->windowHandle();
        if (window != nullptr && window->isExposed()) {
            aboutBox->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
        }
    });
    const auto report = [&] {
        std::printf("cycle=%d rss_kib=%ld surfaces_created=%d\n", done, ownRssKib(),
                    surfaces.created);
        std::fflush(stdout);
    };
    QTimer::singleShot(0, [&] {
        report(); // the main form on screen, the box not yet shown
        while (done < cycles) {
            closer.start();
            Form1.findChild<QAction*>(QStringLiteral("About1"))->trigger();
            closer.stop();
            if (done == 0) {
                aboutBox->windowHandle()->installEventFilter(&surfaces);
            }
            ++done;
            if (done % every == 0) {
                report();
            }
        }
        Form1.close();
    });
    Form1.show();
    return QApplication::exec();
}
