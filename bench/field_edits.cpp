// Memory and CPU of the amount field holding a long text, edited by every
// path a user has: each edit is sent as the user's own key, drop, click or
// input method would arrive, and the field repaints before the clock stops.
// Prints, for each path, the resident memory after it and the CPU of its
// slowest single edit; then the CPU the focused field uses while nothing
// happens.
//
//   QT_QPA_PLATFORM=offscreen build/bench/field_edits [characters] [idle seconds] [idle]
//
// With a third argument, only the idle CPU is measured.
#include "own_rss.h"
#include "platform/spin_edit.h"
#include "process_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// Sums user and system time over all threads of the process. Time spent asleep does not count, so
// the figures differ from elapsed time.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class Bench {
public:
    Bench(platform::SpinEdit& field, int characters) : field_(field), characters_(characters) {}

    // One path: `setUp` is not timed, each step of `edits` is, with the
    // repaint it causes.
    void path(const char* name, int rounds, const std::function<void()>& setUp,
              const std::vector<std::function<void()>>& edits) {
        // The maximum runs over every edit of every round, so one slow step is not averaged away.
        double slowest = 0;
        for (int round = 0; round < rounds; ++round) {
            setUp();
            // Draws the result of setUp now; otherwise its repaint would be charged to the first
            // edit.
            settle();
            for (const auto& edit : edits) {
                const double start = cpuSeconds();
                edit();
                settle();
                slowest = std::max(slowest, cpuSeconds() - start);
            }
        }
        // Memory is read once, after the last round. The characters column is the count asked for,
        // not the length the field ends up with.
        std::printf("%-34s %8d %10ld %12.3f\n", name, characters_, ownRssKib(), slowest);
        std::fflush(stdout);
    }

    // sendEvent delivers each event before it returns, so both can live on the stack. A key that
    // types needs its character in text; a shortcut is given by key and modifiers alone.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&field_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&field_, &release);
    }

    // Plays a whole drag over the middle of the field in the order Qt delivers one: enter, move,
    // drop. The events hold only a pointer to data, which therefore has to outlive all three.
    void drop(const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPointF at(field_.width() / 2.0, field_.height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field_, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field_, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field_, &dropped);
    }

    // An input method's event: a composition shown, or text committed.
    void inputMethod(const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(&field_, &event);
    }

    void fill() { field_.setText(QString(characters_, QLatin1Char('7'))); }

    // Delivers what the edit queued first, then paints at once with repaint; update would leave
    // the painting to a later pass of the event loop, outside the clock.
    void settle() {
        QApplication::processEvents();
        field_.repaint();
    }

    // Gives the share of one core: 0.05 s of CPU over 10 s of wall time returns 0.005. The event
    // loop runs meanwhile, so timers still fire and are counted.
    double idleCpu(int seconds) {
        settle();
        const double start = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        return (cpuSeconds() - start) / (double(wall.elapsed()) / 1000.0);
    }

private:
    platform::SpinEdit& field_;
    int characters_;
};

} // namespace

int main(int argc, char* argv[]) {
    // The program's own process settings, its allocator's among them.
    QApplication application(argc, argv);
    useProcessSettings(application);
    const int characters = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const QString digits(characters, QLatin1Char('7'));

    QWidget window;
    window.resize(200, 60);
    // Declared after its parent, so it is destroyed first and the window does not try to delete an
    // object on the stack.
    platform::SpinEdit field(&window);
    field.setGeometry(10, 10, 145, 22);
    field.setTypingLimit(10);
    window.show();
    QApplication::setActiveWindow(&window);
    field.setFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText(digits);

    Bench bench(field, characters);
    std::printf("%-34s %8s %10s %12s\n", "path", "chars", "rss_kib", "slowest_cpu_s");
    // With no edits to time, this prints a baseline: the memory before the other paths, beside
    // 0.000.
    bench.path("start", 1, [] {}, {});
    const auto empty = [&field] { field.clear(); };
    const auto full = [&bench] { bench.fill(); };
    // Makes a step that sends the key later. Key, modifiers and text are captured by value because
    // the step outlives this call.
    const auto key = [&bench](int k, Qt::KeyboardModifiers m = Qt::NoModifier, QString t = {}) {
        return [&bench, k, m, t] { bench.key(k, m, t); };
    };
    // Only the presence of a third argument counts, not its value.
    if (argc > 3) {
        bench.fill();
        field.end(false);
        std::printf("idle cpu share, %d characters, %d s: %.4f\n", characters, idleSeconds,
                    bench.idleCpu(idleSeconds));
        return 0;
    }
    bench.path("paste over all x40", 40, [&field] { field.selectAll(); },
               {key(Qt::Key_V, Qt::ControlModifier)});
    bench.path("drop, End, Shift+Home, BackSpace x4", 4, empty,
               {[&bench, &digits] { bench.drop(digits); }, key(Qt::Key_End),
                key(Qt::Key_Home, Qt::ShiftModifier), key(Qt::Key_Backspace)});
    // Nothing refills the field here, so each round after the first deletes what the previous one
    // pasted.
    bench.path("select all, Delete, Ctrl+V x40", 40, [&field] { field.selectAll(); },
               {key(Qt::Key_Delete), key(Qt::Key_V, Qt::ControlModifier)});
    bench.path("select all, Delete, Ctrl+Z, Ctrl+Y", 2,
               [&field, &bench] {
                   bench.fill();
                   field.selectAll();
               },
               {key(Qt::Key_Delete), key(Qt::Key_Z, Qt::ControlModifier),
                key(Qt::Key_Y, Qt::ControlModifier)});
    // Cutting puts the field's text on the clipboard in place of digits, so a path that pastes
    // digits belongs before this one.
    bench.path("select all, Ctrl+X", 4,
               [&field, &bench] {
                   bench.fill();
                   field.selectAll();
               },
               {key(Qt::Key_X, Qt::ControlModifier)});
    bench.path(
        "select all, type 5, Ctrl+Z", 4,
        [&field, &bench] {
            bench.fill();
            field.selectAll();
        },
        {key(Qt::Key_5, Qt::NoModifier, QStringLiteral("5")), key(Qt::Key_Z, Qt::ControlModifier)});
    // The composition appears first, then the commit with an empty preedit ends it; each is timed
    // as its own step.
    bench.path("select all, IME 5, Ctrl+Z", 4,
               [&field, &bench] {
                   bench.fill();
                   field.selectAll();
               },
               {[&bench] { bench.inputMethod(QStringLiteral("5"), {}); },
                [&bench] { bench.inputMethod({}, QStringLiteral("5")); },
                key(Qt::Key_Z, Qt::ControlModifier)});
    // A run of 7s offers no word boundary to stop at, so deleting a word backwards from the end
    // reaches over the whole text, and the undo has to bring it back.
    bench.path("End, Ctrl+BackSpace, Ctrl+Z", 4,
               [&field, &bench] {
                   bench.fill();
                   field.deselect();
               },
               {key(Qt::Key_End), key(Qt::Key_Backspace, Qt::ControlModifier),
                key(Qt::Key_Z, Qt::ControlModifier)});
    bench.path("End, type 5, BackSpace, Up, Down", 4, full,
               {key(Qt::Key_End), key(Qt::Key_5, Qt::NoModifier, QStringLiteral("5")),
                key(Qt::Key_Backspace), key(Qt::Key_Up), key(Qt::Key_Down)});
    bench.fill();
    field.end(false);
    std::printf("idle cpu share, %d characters, %d s: %.4f\n", characters, idleSeconds,
                bench.idleCpu(idleSeconds));
    return 0;
}
