#include "platform/on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

class TestOnScreen : public QObject {
    Q_OBJECT

private slots:
    void fittedCorner_data();
    void fittedCorner();
    void windowMovesJustEnough_data();
    void windowMovesJustEnough();
    void mainFormComesBackWhenShown();
    void mainFormKeepsItsSize_data();
    void mainFormKeepsItsSize();
};

void TestOnScreen::fittedCorner_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 640, 480);
    QTest::newRow("fits, stays") << QRect(202, 125, 443, 300) << QRect(0, 0, 1024, 768)
                                 << QPoint(202, 125);
    QTest::newRow("out right and below") << QRect(202, 125, 443, 362) << screen << QPoint(197, 118);
    QTest::newRow("out left and above") << QRect(-30, -5, 200, 100) << screen << QPoint(0, 0);
    QTest::newRow("wider than the screen") << QRect(100, 10, 700, 100) << screen << QPoint(0, 10);
    QTest::newRow("second monitor")
        << QRect(1500, 700, 443, 300) << QRect(1024, 0, 800, 600) << QPoint(1381, 300);
    QTest::newRow("monitor removed")
        << QRect(1076, 200, 300, 150) << QRect(0, 0, 1024, 768) << QPoint(724, 200);
    QTest::newRow("scale 3 on 1600x1200")
        << QRect(202, 125, 443, 270) << QRect(0, 0, 533, 400) << QPoint(90, 125);
}

void TestOnScreen::fittedCorner() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(platform::FittedCorner(frame, area), expected);
}

void TestOnScreen::windowMovesJustEnough_data() {
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QPoint>("expected");
    // The offscreen screen is 800x800; a window not yet shown has no frame.
    QTest::newRow("designed place") << QPoint(202, 125) << QPoint(202, 125);
    QTest::newRow("out right") << QPoint(500, 125) << QPoint(357, 125);
    QTest::newRow("out below") << QPoint(202, 600) << QPoint(202, 528);
    QTest::newRow("out both ways") << QPoint(-20, 700) << QPoint(0, 528);
}

void TestOnScreen::windowMovesJustEnough() {
    QFETCH(QPoint, place);
    QFETCH(QPoint, expected);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    QWidget window;
    window.setGeometry(QRect(place, QSize(443, 272)));
    platform::fitOnScreen(&window);
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), QSize(443, 272));
}

void TestOnScreen::mainFormComesBackWhenShown() {
    QWidget form;
    form.setGeometry(QRect(QPoint(700, 500), QSize(443, 272)));
    const auto keeper = platform::keepOnScreen(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Framed, it moves left until the frame's right edge is the screen's, and
    // no further; it fitted from top to bottom, so it keeps its height.
    QTRY_COMPARE(form.frameGeometry().right(), 799);
    QCOMPARE(form.geometry().y(), 500);

    // Moved off by hand while shown, it is left where the user put it until
    // the screens change.
    form.move(600, 0);
    QTest::qWait(100);
    QCOMPARE(form.pos(), QPoint(600, 0));
}

void TestOnScreen::mainFormKeepsItsSize_data() {
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("least");
    // The offscreen screen is 800x800.
    QTest::newRow("fits the screen") << QSize(443, 272) << QSize(443, 272);
    QTest::newRow("taller than the screen") << QSize(443, 900) << QSize(443, 800);
    QTest::newRow("larger both ways") << QSize(1000, 900) << QSize(800, 800);
}

void TestOnScreen::mainFormKeepsItsSize() {
    QFETCH(QSize, given);
    QFETCH(QSize, least);
    QWidget form;
    form.resize(given);
    const auto keeper = platform::keepOnScreen(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // What the window system is told, where a compositor's size or Qt's own
    // title bar would squeeze the form.
    QTRY_COMPARE(form.windowHandle()->minimumSize(), least);
    QVERIFY(form.windowHandle()->maximumSize().expandedTo(least) ==
            form.windowHandle()->maximumSize());
    form.windowHandle()->resize(100, 100);
    QTRY_COMPARE(form.size(), least);
}

QTEST_MAIN(TestOnScreen)
#include "tst_on_screen.moc"
