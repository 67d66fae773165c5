// What screen readers get from the form layer: roles, the amount field's
// text and value, the names of its step buttons, and announcements.
#include "platform/accessibility.h"
#include "platform/panel.h"
#include "platform/spin_edit.h"
#include "platform/tool_bar.h"
#include "spoken_texts.h"

#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include <memory>

using platform::Panel;
using platform::SpinEdit;
using platform::ToolBar;

namespace {

QAccessibleInterface* Interface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roles();
    void fieldTextIsOneRun_data();
    void fieldTextIsOneRun();
    void fieldValue_data();
    void fieldValue();
    void stepButtonsNamed();
    void announcementsSpokenOnceEach();

private:
    std::unique_ptr<QWidget> window;
    Panel* panel = nullptr;
    ToolBar* toolBar = nullptr;
    SpinEdit* field = nullptr;
};

void TestAccessibility::initTestCase() {
    platform::installAccessibility();
}

void TestAccessibility::init() {
    window = std::make_unique<QWidget>();
    window->resize(300, 120);
    toolBar = new ToolBar(window.get());
    toolBar->setGeometry(0, 0, 300, 2);
    panel = new Panel(window.get());
    panel->setGeometry(10, 10, 280, 100);
    field = new SpinEdit(panel);
    field->setGeometry(10, 10, 145, 22);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
}

void TestAccessibility::cleanup() {
    window.reset();
}

void TestAccessibility::roles() {
    // A frame is what readers take for a window of its own.
    QCOMPARE(Interface(panel)->role(), QAccessible::Pane);
    QCOMPARE(Interface(toolBar)->role(), QAccessible::Client);
    QCOMPARE(Interface(field)->role(), QAccessible::SpinBox);
    QVERIFY(Interface(field)->state().editable);
    QVERIFY(Interface(field)->state().focusable);
}

void TestAccessibility::fieldTextIsOneRun_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one digit") << QStringLiteral("0");
    QTest::newRow("ten digits") << QStringLiteral("1000000001");
    QTest::newRow("not a number") << QStringLiteral("12ab");
}

// A reader that splits the text at attribute runs must get it in one piece.
void TestAccessibility::fieldTextIsOneRun() {
    QFETCH(QString, text);
    field->setText(text);
    QAccessibleTextInterface* textInterface = Interface(field)->textInterface();
    QVERIFY(textInterface != nullptr);
    QCOMPARE(textInterface->characterCount(), int(text.size()));
    QCOMPARE(textInterface->text(0, int(text.size())), text);
    for (int offset = 0; offset < text.size(); ++offset) {
        int start = -1;
        int end = -1;
        textInterface->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, int(text.size()));
        QVERIFY(textInterface->characterRect(offset).isValid());
    }
}

void TestAccessibility::fieldValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("amount") << QStringLiteral("7389") << 7389;
    QTest::newRow("beyond the range") << QStringLiteral("1000000001") << 1000000001;
    QTest::newRow("negative") << QStringLiteral("-1") << -1;
    QTest::newRow("no number") << QStringLiteral("ab") << 0;
}

void TestAccessibility::fieldValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    field->setText(text);
    QAccessibleValueInterface* valueInterface = Interface(field)->valueInterface();
    QVERIFY(valueInterface != nullptr);
    QCOMPARE(valueInterface->currentValue().toInt(), value);
    QCOMPARE(Interface(field)->text(QAccessible::Value), text);
}

void TestAccessibility::stepButtonsNamed() {
    QAccessibleInterface* fieldInterface = Interface(field);
    QStringList names;
    for (int child = 0; child < fieldInterface->childCount(); ++child) {
        QAccessibleInterface* button = fieldInterface->child(child);
        QCOMPARE(button->role(), QAccessible::Button);
        names << button->text(QAccessible::Name);
    }
    QCOMPARE(names, QStringList({QStringLiteral("Zvýšiť"), QStringLiteral("Znížiť")}));
}

void TestAccessibility::announcementsSpokenOnceEach() {
    SKIP_UNLESS_ANNOUNCEMENTS_OBSERVABLE();
    SpokenTexts recorder;
    const QStringList said = {QStringLiteral("Päťtisíckorunáčky: 1"),
                              QStringLiteral("Päťtisíckorunáčky: 1"),
                              QStringLiteral("Korunáčky: 0")};
    for (const QString& text : said) {
        platform::announce(field, text);
    }

    QCOMPARE(recorder.all(), said);
    for (const SpokenTexts::Spoken& spoken : recorder.spoken()) {
        // Inside the window, never in the way of the mouse or the focus.
        QCOMPARE(spoken.Source->window(), window.get());
        QCOMPARE(spoken.Source->focusPolicy(), Qt::NoFocus);
        QVERIFY(spoken.Source->size().isEmpty());
    }
    QVERIFY(field->hasFocus());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
