/*
 * Checks how a window is kept on its screen, first as pure rectangle arithmetic through
 * fittedCorner, then on a real QWidget through fitOnScreen. A place that fits is left alone;
 * otherwise the window is expected to move only as far as the nearest edge that holds it, and
 * fitOnScreen also cuts a size larger than the screen.
 */
#include "platform/on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestOnScreen : public QObject {
    Q_OBJECT

private slots:
    void fittedCorner_data();
    void fittedCorner();
    void windowMovesJustEnough_data();
    void windowMovesJustEnough();
};

void TestOnScreen::fittedCorner_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 640, 480);
    QTest::newRow("fits, stays") << QRect(202, 125, 443, 300) << QRect(0, 0, 1024, 768)
                                 << QPoint(202, 125);
    // The corner is the far edge less the size: 640 - 443 = 197 and 480 - 362 = 118.
    QTest::newRow("out right and below") << QRect(202, 125, 443, 362) << screen << QPoint(197, 118);
    QTest::newRow("out left and above") << QRect(-30, -5, 200, 100) << screen << QPoint(0, 0);
    // Lining up the right edges would give 640 - 700 = -60; the left edge wins, so x is 0.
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
    QCOMPARE(platform::fittedCorner(frame, area), expected);
}

void TestOnScreen::windowMovesJustEnough_data() {
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QSize>("expectedSize");
    // The offscreen screen is 800x800; a window not yet shown has no frame.
    const QSize form(443, 272);
    QTest::newRow("designed place") << QPoint(202, 125) << form << QPoint(202, 125) << form;
    QTest::newRow("out right") << QPoint(500, 125) << form << QPoint(357, 125) << form;
    QTest::newRow("out below") << QPoint(202, 600) << form << QPoint(202, 528) << form;
    QTest::newRow("out both ways") << QPoint(-20, 700) << form << QPoint(0, 528) << form;
    QTest::newRow("larger than the screen")
        << QPoint(202, 125) << QSize(886, 544) << QPoint(0, 125) << QSize(800, 544);
}

void TestOnScreen::windowMovesJustEnough() {
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QFETCH(QSize, expectedSize);
    // The expected places rest on this size, for example 800 - 443 = 357, so a different screen
    // fails here first.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    QWidget window;
    window.setGeometry(QRect(place, size));
    platform::fitOnScreen(&window);
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), expectedSize);
}

QTEST_MAIN(TestOnScreen)
#include "tst_on_screen.moc"
