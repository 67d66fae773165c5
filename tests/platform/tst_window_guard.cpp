// Each window's size rules: the size it first showed at is its least size,
// told to the window system within what the screens can show; squeezed by no
// more than its frame (Qt's own title bar taken out of it), it takes that
// size back once; given less by a window system that decides sizes itself,
// it keeps what it is given; framed, it moves onto its screen.
#include "platform/window_guard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// Shown at 443x303, and told that as its least size.
void showAt443x303(QWidget& window) {
    window.resize(443, 303);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.minimumSize(), QSize(443, 303));
}

} // namespace

class TestWindowGuard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void limitsWithinTheScreens_data();
    void limitsWithinTheScreens();
    void minimumToldByWindowSystem_data();
    void minimumToldByWindowSystem();
    void squeezedWindow_data();
    void squeezedWindow();
    void squeezedAlikeAgainKeepsIt();
    void framedWindowComesOnScreen();
};

void TestWindowGuard::initTestCase() {
    platform::guardWindows(*qApp);
    // The offscreen screen; every window here gets a frame of 2 on each side.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
}

void TestWindowGuard::limitsWithinTheScreens_data() {
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("least");
    // Within the screen's 800x800, frame included.
    QTest::newRow("fits the screen") << QSize(443, 272) << QSize(443, 272);
    QTest::newRow("taller than the screen") << QSize(443, 900) << QSize(443, 796);
    QTest::newRow("larger both ways") << QSize(1000, 900) << QSize(796, 796);
}

void TestWindowGuard::limitsWithinTheScreens() {
    QFETCH(QSize, shown);
    QFETCH(QSize, least);
    QWidget window;
    window.resize(shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // What the window system is told.
    QTRY_COMPARE(window.windowHandle()->minimumSize(), least);
    QCOMPARE(window.windowHandle()->maximumSize(), QSize(800, 800));
}

// Qt's Wayland client holds a window at its minimum against the size the
// compositor gives it, so a sizeable window tells it none there; the tests
// here run offscreen, where the guard never meets that rule.
void TestWindowGuard::minimumToldByWindowSystem_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<QSize>("told");
    QTest::newRow("Wayland, sizeable") << QStringLiteral("wayland") << true << QSize(0, 0);
    QTest::newRow("Wayland with EGL, sizeable")
        << QStringLiteral("wayland-egl") << true << QSize(0, 0);
    QTest::newRow("Wayland, fixed size") << QStringLiteral("wayland") << false << QSize(443, 303);
    QTest::newRow("X11, sizeable") << QStringLiteral("xcb") << true << QSize(443, 303);
    QTest::newRow("offscreen, sizeable") << QStringLiteral("offscreen") << true << QSize(443, 303);
}

void TestWindowGuard::minimumToldByWindowSystem() {
    QFETCH(QString, platform);
    QFETCH(bool, sizeable);
    QFETCH(QSize, told);
    QCOMPARE(platform::toldMinimumSize(platform, sizeable, QSize(443, 303)), told);
}

void TestWindowGuard::squeezedWindow_data() {
    QTest::addColumn<QSize>("offered");
    QTest::addColumn<QSize>("expected");
    // Shown at 443x303, with a frame of 2 on each side.
    QTest::newRow("less its frame") << QSize(439, 299) << QSize(443, 303);
    QTest::newRow("narrower by its frame only") << QSize(439, 400) << QSize(443, 400);
    QTest::newRow("a tile narrower than the form") << QSize(250, 303) << QSize(250, 303);
    QTest::newRow("lower by more than its frame") << QSize(443, 200) << QSize(443, 200);
    QTest::newRow("larger") << QSize(500, 350) << QSize(500, 350);
}

void TestWindowGuard::squeezedWindow() {
    QFETCH(QSize, offered);
    QFETCH(QSize, expected);
    QWidget window;
    showAt443x303(window);
    if (QTest::currentTestFailed()) {
        return;
    }
    // As the window system resizes it, past the widget's own limits.
    window.windowHandle()->resize(offered);
    QTRY_COMPARE(window.size(), expected);
    QTest::qWait(50);
    QCOMPARE(window.size(), expected);
}

// A window system that sends the same squeezed size again means it: the
// window keeps it rather than ask for its own size for ever.
void TestWindowGuard::squeezedAlikeAgainKeepsIt() {
    QWidget window;
    showAt443x303(window);
    if (QTest::currentTestFailed()) {
        return;
    }
    window.windowHandle()->resize(441, 301);
    QTRY_COMPARE(window.size(), QSize(443, 303));
    QTest::qWait(50);
    window.windowHandle()->resize(441, 301);
    QTest::qWait(100);
    QCOMPARE(window.size(), QSize(441, 301));
}

void TestWindowGuard::framedWindowComesOnScreen() {
    QWidget window;
    window.setGeometry(QRect(QPoint(700, 500), QSize(443, 272)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Framed, it moves left until the frame's right edge is the screen's, and
    // no further; it fitted from top to bottom, so it keeps its height.
    QTRY_COMPARE(window.frameGeometry().right(), 799);
    QCOMPARE(window.geometry().y(), 500);

    // Moved off by hand while shown, it is left where the user put it until
    // the screens change.
    window.move(600, 0);
    QTest::qWait(100);
    QCOMPARE(window.pos(), QPoint(600, 0));
}

QTEST_MAIN(TestWindowGuard)
#include "tst_window_guard.moc"
