#include "platform/flat_speed_button.h"
#include "platform/panel.h"
#include "platform/tool_bar.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::FlatSpeedButton;
using platform::Panel;
using platform::ToolBar;

namespace {

// Distinct colours for the roles the widgets paint with, one letter each.
const QColor LightColour(250, 250, 200);
const QColor DarkColour(100, 100, 100);
const QColor ShadowColour(10, 10, 10);
const QColor WindowColour(20, 40, 160);

QPalette testPalette() {
    QPalette palette;
    palette.setColor(QPalette::Light, LightColour);
    palette.setColor(QPalette::Dark, DarkColour);
    palette.setColor(QPalette::Shadow, ShadowColour);
    palette.setColor(QPalette::Window, WindowColour);
    return palette;
}

QColor colourOf(QChar role) {
    switch (role.unicode()) {
    case u'L':
        return LightColour;
    case u'D':
        return DarkColour;
    case u'S':
        return ShadowColour;
    default:
        return WindowColour;
    }
}

QChar roleAt(const QImage& image, QPoint at) {
    for (const QChar role : {u'L', u'D', u'S', u'W'}) {
        if (image.pixelColor(at) == colourOf(role)) {
            return role;
        }
    }
    return u'?';
}

// The role letters of `length` pixels along a diagonal of `image`.
QString diagonal(const QImage& image, QPoint from, QPoint direction, int length) {
    QString roles;
    for (int i = 0; i < length; ++i) {
        roles += roleAt(image, from + direction * i);
    }
    return roles;
}

} // namespace

// Lets the enum be stored in a test data column and fetched again by type.
Q_DECLARE_METATYPE(Panel::Bevel)

class TestFormLayer : public QObject {
    Q_OBJECT

private slots:
    void flatButtonClicksWithoutTakingFocus();
    void flatButtonFrameFollowsMouse();
    void panelBevels_data();
    void panelBevels();
    void toolBarEtchedAlongItsTop();
};

void TestFormLayer::flatButtonClicksWithoutTakingFocus() {
    QWidget window;
    window.resize(200, 80);
    // The window is the parent and deletes both children when it goes out of scope.
    auto* edit = new QLineEdit(&window);
    auto* button = new FlatSpeedButton(&window);
    button->setGeometry(2, 40, 136, 24);
    button->setText(QStringLiteral("ROZDELIŤ"));
    window.show();
    // Keyboard focus is granted only in an active window, so the focus check at the end would mean
    // nothing without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy clicked(button, &FlatSpeedButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(clicked.count(), 1);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(edit->hasFocus());
}

void TestFormLayer::flatButtonFrameFollowsMouse() {
    QWidget window;
    window.resize(200, 80);
    auto* elsewhere = new QWidget(&window);
    // Where the pointer starts, away from the button.
    elsewhere->setGeometry(0, 0, 200, 30);
    auto* button = new FlatSpeedButton(&window);
    button->setGeometry(2, 40, 63, 22);
    button->setPalette(testPalette());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The role letters of the top-left and bottom-right pixels.
    const auto corners = [button] {
        const QImage image = button->grab().toImage();
        return QString(roleAt(image, QPoint(0, 0))) +
               roleAt(image, QPoint(image.width() - 1, image.height() - 1));
    };

    QTest::mouseMove(elsewhere);
    QCOMPARE(corners(), QStringLiteral("WW")); // flat
    QTest::mouseMove(button);
    QCOMPARE(corners(), QStringLiteral("LD")); // raised
    QTest::mouseMove(elsewhere);
    QCOMPARE(corners(), QStringLiteral("WW"));
    QTest::mouseMove(button);
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(corners(), QStringLiteral("DL")); // sunken
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(corners(), QStringLiteral("LD"));
    QTest::mouseMove(elsewhere);
    QCOMPARE(corners(), QStringLiteral("WW"));
}

// The two strings mirror each other: where the top-left edge is light, the bottom-right edge is
// dark, and the reverse for a lowered bevel.
void TestFormLayer::panelBevels_data() {
    QTest::addColumn<Panel::Bevel>("outer");
    QTest::addColumn<Panel::Bevel>("inner");
    QTest::addColumn<bool>("singleBorder");
    // Role letters of the pixels going inwards from the top-left corner and
    // from the bottom-right corner.
    QTest::addColumn<QString>("fromTopLeft");
    QTest::addColumn<QString>("fromBottomRight");

    QTest::newRow("raised") << Panel::Raised << Panel::None << false << "LWW"
                            << "DWW";
    // The outer bevel takes the first pixel and the inner one the second: D then L from the top
    // left, L then D from the bottom right, and plain window colour from the third pixel on.
    QTest::newRow("lowered outer, raised inner")
        << Panel::Lowered << Panel::Raised << false << "DLW"
        << "LDW";
    // The border takes the outermost pixel on both sides and pushes the bevel one pixel inwards,
    // so "LWW" becomes "SLW".
    QTest::newRow("single border, raised") << Panel::Raised << Panel::None << true << "SLW"
                                           << "SDW";
    QTest::newRow("no bevel") << Panel::None << Panel::None << false << "WWW"
                              << "WWW";
}

void TestFormLayer::panelBevels() {
    QFETCH(Panel::Bevel, outer);
    QFETCH(Panel::Bevel, inner);
    QFETCH(bool, singleBorder);
    QFETCH(QString, fromTopLeft);
    QFETCH(QString, fromBottomRight);

    Panel panel;
    panel.resize(72, 30);
    panel.setPalette(testPalette());
    panel.setBevelOuter(outer);
    panel.setBevelInner(inner);
    panel.setSingleBorder(singleBorder);

    const QImage image = panel.grab().toImage();

    QCOMPARE(diagonal(image, QPoint(0, 0), QPoint(1, 1), 3), fromTopLeft);
    QCOMPARE(diagonal(image, QPoint(71, 29), QPoint(-1, -1), 3), fromBottomRight);
    QCOMPARE(image.pixelColor(36, 15), WindowColour);
}

void TestFormLayer::toolBarEtchedAlongItsTop() {
    ToolBar bar;
    bar.resize(300, 9);
    bar.setPalette(testPalette());

    const QImage image = bar.grab().toImage();
    for (const int x : {0, 150, 299}) {
        QCOMPARE(image.pixelColor(x, 0), DarkColour);
        QCOMPARE(image.pixelColor(x, 1), LightColour);
    }
}

QTEST_MAIN(TestFormLayer)
#include "tst_form_layer.moc"
