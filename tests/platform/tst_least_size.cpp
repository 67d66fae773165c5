// A window squeezed from outside (a compositor's configure, Qt's own title
// bar taken out of its size) takes back the size it first showed at; a
// window enlarged is left as it is.
#include "platform/least_size.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TestLeastSize : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void squeezedWindowTakesItsSizeBack_data();
    void squeezedWindowTakesItsSizeBack();
};

void TestLeastSize::initTestCase() {
    platform::keepLeastSizes(*qApp);
}

void TestLeastSize::squeezedWindowTakesItsSizeBack_data() {
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("offered");
    QTest::addColumn<QSize>("expected");
    // Shown at 443x303.
    QTest::newRow("less title bar") << QSize() << QSize(437, 270) << QSize(443, 303);
    QTest::newRow("narrower only") << QSize() << QSize(300, 400) << QSize(443, 400);
    QTest::newRow("larger") << QSize() << QSize(500, 350) << QSize(500, 350);
    QTest::newRow("minimum above shown size")
        << QSize(460, 310) << QSize(200, 200) << QSize(460, 310);
}

void TestLeastSize::squeezedWindowTakesItsSizeBack() {
    QFETCH(QSize, minimum);
    QFETCH(QSize, offered);
    QFETCH(QSize, expected);
    QWidget window;
    window.resize(443, 303);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (minimum.isValid()) {
        window.setMinimumSize(minimum);
    }
    // As the window system resizes it, past the widget's own limits.
    window.windowHandle()->resize(offered);
    QTRY_COMPARE(window.size(), expected);
    QTest::qWait(50);
    QCOMPARE(window.size(), expected);
}

QTEST_MAIN(TestLeastSize)
#include "tst_least_size.moc"
