// Resident memory of the amount field over repeated large pastes: the whole
// field selected and 40 000 digits (1 MB before the field held at most
// 50 000 characters) pasted over it with Ctrl+V, as a user
// would. Prints the RSS after each cycle.
//
//   QT_QPA_PLATFORM=offscreen build/bench/paste_memory [cycles] [characters]
#include "own_rss.h"
#include "platform/spin_edit.h"
#include "process_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>

namespace {

void pasteOverAll(platform::SpinEdit& field) {
    field.selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&field, &press);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[]) {
    // The program's own process settings, its allocator's among them.
    QApplication application(argc, argv);
    useProcessSettings(application);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 40;
    const int characters = argc > 2 ? std::atoi(argv[2]) : 40'000;

    platform::SpinEdit field;
    field.show();
    QApplication::processEvents();
    QApplication::clipboard()->setText(QString(characters, QLatin1Char('7')));
    std::printf("cycle rss_kib\n0 %ld\n", ownRssKib());
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        pasteOverAll(field);
        std::printf("%d %ld\n", cycle, ownRssKib());
    }
    return field.text().size() == characters ? 0 : 1;
}
