// Windows keep the states their design offers, and a modal dialog cannot be
// lost: hidden or minimised by any route, it comes back until the user
// answers it.
#include "platform/accessibility.h"
#include "platform/dialog_form.h"
#include "platform/simple_message_box.h"
#include "platform/window_guard.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlatformSurfaceEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

namespace {

// The main window's border: sizeable, system menu and minimise, no maximise.
constexpr Qt::WindowFlags MainBorder = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;
// A window that offers maximise and not minimise, the other way round.
constexpr Qt::WindowFlags MaximiseOnlyBorder =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

enum class Border { Main, Dialog, MaximiseOnly };

// Generous: CI may run this with both cores busy.
constexpr int PatienceMs = 10000;

const QString Message = QStringLiteral("Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!");

std::unique_ptr<QWidget> makeWindow(Border border) {
    std::unique_ptr<QWidget> window;
    switch (border) {
    case Border::Main:
        window = std::make_unique<QWidget>(nullptr, MainBorder);
        window->resize(443, 270);
        break;
    case Border::MaximiseOnly:
        window = std::make_unique<QWidget>(nullptr, MaximiseOnlyBorder);
        window->resize(300, 200);
        break;
    case Border::Dialog:
        window = std::make_unique<platform::DialogForm>();
        window->setFixedSize(244, 156);
        break;
    }
    return window;
}

// Runs `step` once the application's modal window is shown, then answers the
// window so that the session under test ends whatever `step` found.
void onceModalShown(std::function<void(QWidget*)> step) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        step(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    poll->start(10);
}

enum class Modal { AboutLike, MessageBox };
// How a modal window goes out of sight, as the program sees it.
enum class Route {
    // Minimised by the window system or by the toolkit's own title bar.
    Minimised,
    // Hidden as a widget, by nobody's answer.
    Hidden,
};

// How the user turns to the main window afterwards.
enum class Turn {
    // A click on it, a taskbar: the window system activates it.
    MainActivated,
    // It has the keyboard already: a window system that never hands the
    // dialog the focus, or gave it to the main window as it hid the dialog.
    MainKeepsFocus,
};

} // namespace

Q_DECLARE_METATYPE(Border)
Q_DECLARE_METATYPE(Modal)
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Turn)

class TestWindowStates : public QObject {
    Q_OBJECT

private slots:
    void onlyOfferedStatesStay_data();
    void onlyOfferedStatesStay();
    void outOfSightModalComesBack_data();
    void outOfSightModalComesBack();
    void blockedWindowRefusesClose_data();
    void blockedWindowRefusesClose();
    void dialogLastMinimisedShowsNormal();
    void blockedWindowTakesNoAccessibleActions();
    void closedDialogKeepsItsNativeWindow();

private:
    void runModal(Modal modal);

    QWidget main_{nullptr, MainBorder};
    platform::DialogForm dialog_{&main_};
};

void TestWindowStates::onlyOfferedStatesStay_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<Qt::WindowState>("asked");
    QTest::addColumn<Qt::WindowState>("kept");

    QTest::newRow("main window minimised")
        << Border::Main << Qt::WindowMinimized << Qt::WindowMinimized;
    QTest::newRow("main window maximised")
        << Border::Main << Qt::WindowMaximized << Qt::WindowNoState;
    QTest::newRow("dialog maximised") << Border::Dialog << Qt::WindowMaximized << Qt::WindowNoState;
    QTest::newRow("maximise-only maximised")
        << Border::MaximiseOnly << Qt::WindowMaximized << Qt::WindowMaximized;
}

void TestWindowStates::onlyOfferedStatesStay() {
    QFETCH(Border, border);
    QFETCH(Qt::WindowState, asked);
    QFETCH(Qt::WindowState, kept);

    const std::unique_ptr<QWidget> window = makeWindow(border);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QSize designed = window->size();
    const QSize limit = window->maximumSize();

    window->setWindowState(asked);
    // Whatever is undone is undone within a few event loop turns; give the
    // window system time to answer, then look.
    QTRY_COMPARE_WITH_TIMEOUT(window->windowState(), Qt::WindowStates(kept), PatienceMs);
    QTest::qWait(300);
    QCOMPARE(window->windowState(), Qt::WindowStates(kept));
    QCOMPARE(window->windowHandle()->windowStates(), Qt::WindowStates(kept));
    if (kept == Qt::WindowNoState) {
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), designed, PatienceMs);
        QCOMPARE(window->maximumSize(), limit);
    }
}

void TestWindowStates::runModal(Modal modal) {
    if (modal == Modal::MessageBox) {
        platform::showSimpleMessage(&main_, Message);
    } else {
        dialog_.exec();
    }
}

void TestWindowStates::outOfSightModalComesBack_data() {
    QTest::addColumn<Modal>("modal");
    QTest::addColumn<Route>("route");
    QTest::addColumn<Turn>("turn");

    for (const auto& [modal, name] : {std::pair{Modal::AboutLike, "about-like dialog"},
                                      std::pair{Modal::MessageBox, "message box"}}) {
        QTest::addRow("%s minimised, main activated", name)
            << modal << Route::Minimised << Turn::MainActivated;
        QTest::addRow("%s hidden, main activated", name)
            << modal << Route::Hidden << Turn::MainActivated;
    }
    QTest::newRow("about-like dialog minimised, main keeps the focus")
        << Modal::AboutLike << Route::Minimised << Turn::MainKeepsFocus;
}

void TestWindowStates::outOfSightModalComesBack() {
    QFETCH(Modal, modal);
    QFETCH(Route, route);
    QFETCH(Turn, turn);

    main_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_));
    const bool keepsFocus = turn == Turn::MainKeepsFocus;
    dialog_.setWindowFlag(Qt::WindowDoesNotAcceptFocus, keepsFocus);
    bool mainHadFocus = !keepsFocus;
    bool back = false;
    bool stillModal = false;
    onceModalShown([&](QWidget* window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (keepsFocus) {
            main_.activateWindow();
            // Long enough for any look the activation causes to be over.
            QTest::qWait(1500);
            mainHadFocus = QGuiApplication::focusWindow() == main_.windowHandle();
        }
        if (route == Route::Minimised) {
            window->setWindowState(Qt::WindowMinimized);
        } else {
            window->hide();
        }
        if (!keepsFocus) {
            main_.activateWindow();
        }
        back = QTest::qWaitFor(
            [&] {
                return window->isVisible() && !window->isMinimized() &&
                       window->windowHandle()->isExposed() &&
                       (keepsFocus || QGuiApplication::focusWindow() == window->windowHandle());
            },
            PatienceMs);
        stillModal = QApplication::activeModalWidget() == window;
    });
    runModal(modal);
    dialog_.setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    QVERIFY(mainHadFocus);
    QVERIFY(back);
    QVERIFY(stillModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestWindowStates::blockedWindowRefusesClose_data() {
    QTest::addColumn<Modal>("modal");
    QTest::newRow("about-like dialog") << Modal::AboutLike;
    QTest::newRow("message box") << Modal::MessageBox;
}

// A compositor's close reaches the window as a close of its own, past the
// toolkit's modality; so does a close from the program's code.
void TestWindowStates::blockedWindowRefusesClose() {
    QFETCH(Modal, modal);

    main_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_));
    bool mainStayed = false;
    onceModalShown([&](QWidget* window) {
        main_.windowHandle()->close();
        main_.close();
        QTest::qWait(100);
        mainStayed = main_.isVisible() && window->isVisible();
    });
    runModal(modal);
    QVERIFY(mainStayed);
    // Answered, the dialog blocks nothing any more.
    QVERIFY(main_.close());
    QVERIFY(!main_.isVisible());
}

// The state the window is in as it is shown, before anything can undo it.
class StateAtShow : public QObject {
public:
    explicit StateAtShow(QWidget& window) { window.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !state) {
            state = static_cast<QWidget*>(watched)->windowState();
        }
        return false;
    }
    std::optional<Qt::WindowStates> state;
};

void TestWindowStates::dialogLastMinimisedShowsNormal() {
    main_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_));
    // Left minimised by an earlier showing (on Wayland nothing tells the
    // program otherwise).
    dialog_.setWindowState(Qt::WindowMinimized);
    const StateAtShow shown(dialog_);
    bool exposed = false;
    onceModalShown([&](QWidget* window) { exposed = QTest::qWaitForWindowExposed(window); });
    dialog_.exec();
    QCOMPARE(shown.state, std::optional<Qt::WindowStates>(Qt::WindowNoState));
    QVERIFY(exposed);
}

// What a screen reader does: the accessible press action of a button and of
// a menu bar item.
void pressAccessibly(QAccessibleInterface* control) {
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void TestWindowStates::blockedWindowTakesNoAccessibleActions() {
    auto* button = new QPushButton(QStringLiteral("ROZDELIŤ SUMU"), &main_);
    auto* menuBar = new QMenuBar(&main_);
    QAction* command = menuBar->addAction(QStringLiteral("&About"));
    const std::unique_ptr<QWidget> controls(button);
    const std::unique_ptr<QWidget> menus(menuBar);
    main_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_));
    int presses = 0;
    int triggers = 0;
    connect(button, &QAbstractButton::clicked, this, [&] { ++presses; });
    connect(command, &QAction::triggered, this, [&] { ++triggers; });
    QAccessibleInterface* accessibleButton = QAccessible::queryAccessibleInterface(button);
    QAccessibleInterface* accessibleItem = QAccessible::queryAccessibleInterface(menuBar)->child(0);
    QVERIFY(accessibleButton != nullptr && accessibleItem != nullptr);
    const QPalette before = main_.palette();

    bool lookKept = false;
    onceModalShown([&](QWidget*) {
        pressAccessibly(accessibleButton);
        pressAccessibly(accessibleItem);
        // A press lands after a moment, if at all.
        QTest::qWait(500);
        const QPalette meanwhile = main_.palette();
        lookKept = meanwhile.color(QPalette::Disabled, QPalette::WindowText) ==
                       before.color(QPalette::Active, QPalette::WindowText) &&
                   meanwhile.color(QPalette::Disabled, QPalette::ButtonText) ==
                       before.color(QPalette::Active, QPalette::ButtonText);
    });
    platform::showSimpleMessage(&main_, Message);
    QTest::qWait(300);
    QCOMPARE(presses, 0);
    QCOMPARE(triggers, 0);
    QVERIFY(lookKept);
    QCOMPARE(main_.palette().color(QPalette::Active, QPalette::WindowText),
             before.color(QPalette::Active, QPalette::WindowText));
    // A palette set anew for every dialog would make the style draw and
    // cache everything again under new keys, showing after showing.
    qint64 paletteKey = 0;
    onceModalShown([&](QWidget*) { paletteKey = button->palette().cacheKey(); });
    platform::showSimpleMessage(&main_, Message);
    onceModalShown([&](QWidget*) { QCOMPARE(button->palette().cacheKey(), paletteKey); });
    platform::showSimpleMessage(&main_, Message);
    QCOMPARE(button->palette().cacheKey(), paletteKey);

    // Once the box is answered, the same presses act.
    pressAccessibly(accessibleButton);
    pressAccessibly(accessibleItem);
    QTRY_COMPARE_WITH_TIMEOUT(presses, 1, PatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(triggers, 1, PatienceMs);
}

// Counts the native windows created for one window.
class NativeWindowsCreated : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            ++count;
        }
        return false;
    }
    int count = 0;
};

void TestWindowStates::closedDialogKeepsItsNativeWindow() {
    main_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_));
    onceModalShown([](QWidget* window) { window->close(); });
    dialog_.exec();
    NativeWindowsCreated created;
    dialog_.windowHandle()->installEventFilter(&created);
    // Closed as its O.K. button closes it.
    for (int showing = 0; showing < 3; ++showing) {
        bool exposed = false;
        onceModalShown([&](QWidget* window) {
            exposed = QTest::qWaitForWindowExposed(window);
            window->close();
        });
        dialog_.exec();
        QVERIFY(exposed);
        QVERIFY(!dialog_.isVisible());
    }
    QCOMPARE(created.count, 0);
}

int main(int argc, char* argv[]) {
    // What the program's process settings give its windows.
    QApplication application(argc, argv);
    platform::installAccessibility();
    platform::guardWindows(application);
    TestWindowStates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_states.moc"
