// What screen readers get from the form layer: roles, the amount field's
// text and value, its edits through the accessibility bus, the names of its
// step buttons, and announcements.
#include "platform/accessibility.h"
#include "platform/panel.h"
#include "platform/spin_edit.h"
#include "platform/tool_bar.h"
#include "spoken_texts.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

using platform::Panel;
using platform::SpinEdit;
using platform::ToolBar;

namespace {

QAccessibleInterface* interface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The bell the field rings in place of the system beep.
int rings = 0;
void countRing() {
    ++rings;
}

// What a dictation tool or an on-screen keyboard asks of the field.
enum class Edit { Insert, Delete, Replace };

// Offsets at both ends of the int range show up arithmetic on them that would overflow before they
// are brought into the text.
constexpr int Min = std::numeric_limits<int>::min();
constexpr int Max = std::numeric_limits<int>::max();

} // namespace

// Lets an Edit be stored in a test data column and fetched again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roles();
    void fieldOffersEditableText();
    void editsThroughTheReader_data();
    void editsThroughTheReader();
    void fieldTextIsOneRun_data();
    void fieldTextIsOneRun();
    void fieldValue_data();
    void fieldValue();
    void stepButtonsNamed();
    void announcementsSpokenOnceEach();

private:
    std::unique_ptr<QWidget> window_;
    Panel* panel_ = nullptr;
    ToolBar* toolBar_ = nullptr;
    SpinEdit* field_ = nullptr;
};

void TestAccessibility::initTestCase() {
    // Comes before init() makes the first widget, because Qt caches the interface it first finds
    // for an object.
    platform::installAccessibility();
}

void TestAccessibility::init() {
    SpinEdit::setBell(&countRing);
    rings = 0;
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 120);
    window_->setWindowTitle(QStringLiteral("Okno"));
    toolBar_ = new ToolBar(window_.get());
    toolBar_->setGeometry(0, 0, 300, 2);
    panel_ = new Panel(window_.get());
    panel_->setGeometry(10, 10, 280, 100);
    field_ = new SpinEdit(panel_);
    field_->setGeometry(10, 10, 145, 22);
    field_->setTypingLimit(10); // as in the main window
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    field_->setFocus();
    QTRY_VERIFY(field_->hasFocus());
}

void TestAccessibility::cleanup() {
    window_.reset();
    SpinEdit::setBell(&QApplication::beep);
}

void TestAccessibility::roles() {
    // A frame is what readers take for a window of its own.
    QCOMPARE(interface(panel_)->role(), QAccessible::Pane);
    QCOMPARE(interface(toolBar_)->role(), QAccessible::Client);
    QCOMPARE(interface(field_)->role(), QAccessible::SpinBox);
    QVERIFY(interface(field_)->state().editable);
    QVERIFY(interface(field_)->state().focusable);
}

// Still a spin button with its text and value, and now editable text too.
void TestAccessibility::fieldOffersEditableText() {
    QAccessibleInterface* fieldInterface = interface(field_);
    QCOMPARE(fieldInterface->role(), QAccessible::SpinBox);
    QVERIFY(fieldInterface->textInterface() != nullptr);
    QVERIFY(fieldInterface->valueInterface() != nullptr);
    QVERIFY(fieldInterface->editableTextInterface() != nullptr);
}

// Each row is one edit on a fresh field. An insert leaves `end` unused at 0, and a delete leaves
// `inserted` empty. Ranges run from `start` up to but not including `end`. `caret`, `rings` and
// `undoable` are the state expected after the edit.
void TestAccessibility::editsThroughTheReader_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("start"); // the offset of an insert
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("rings");
    QTest::addColumn<bool>("undoable");

    const QString digits = QStringLiteral("12345");
    // "12" + "67" + "345", with the caret behind the inserted text at 2 + 2 = 4.
    QTest::newRow("insert in the middle") << digits << false << Edit::Insert << 2 << 0 << "67"
                                          << "1267345" << 4 << 0 << true;
    // The limit of 10 set in init() holds for typing but not for this route: 5 + 9 = 14 characters
    // go in, the space and the letters included.
    QTest::newRow("insert unfiltered, past the typing limit")
        << digits << false << Edit::Insert << 5 << 0 << "678901 Sk"
        << "12345678901 Sk" << 14 << 0 << true;
    // Removes offsets 1 and 2, the "23", and leaves the caret where the gap was.
    QTest::newRow("delete a range") << digits << false << Edit::Delete << 1 << 3 << ""
                                    << "145" << 1 << 0 << true;
    QTest::newRow("replace a range") << digits << false << Edit::Replace << 1 << 4 << "0"
                                     << "105" << 2 << 0 << true;
    // What SetTextContents asks for.
    QTest::newRow("replace the whole text") << digits << false << Edit::Replace << 0 << 5 << "7389"
                                            << "7389" << 4 << 0 << true;
    // As the end of a range, -1 stands for the end of the text, here 5, so this row must match the
    // one before it.
    QTest::newRow("replace up to -1") << digits << false << Edit::Replace << 0 << -1 << "7389"
                                      << "7389" << 4 << 0 << true;

    QTest::newRow("insert beyond the end") << digits << false << Edit::Insert << 99 << 0 << "6"
                                           << "123456" << 6 << 0 << true;
    // For an insert, a negative offset means the end of the text, just as one beyond the end does.
    // The next row asks the same of the lowest int.
    QTest::newRow("insert at -1") << digits << false << Edit::Insert << -1 << 0 << "6"
                                  << "123456" << 6 << 0 << true;
    QTest::newRow("insert at the lowest int") << digits << false << Edit::Insert << Min << 0 << "6"
                                              << "123456" << 6 << 0 << true;
    // A negative start of a range, unlike that of an insert, is taken as 0: the range -3 to 2
    // becomes 0 to 2 and removes "12".
    QTest::newRow("delete from before the start")
        << digits << false << Edit::Delete << -3 << 2 << ""
        << "345" << 0 << 0 << true;
    // An end beyond the text is cut to its length, so 3 to 99 becomes 3 to 5.
    QTest::newRow("delete past the end") << digits << false << Edit::Delete << 3 << 99 << ""
                                         << "123" << 3 << 0 << true;
    QTest::newRow("delete up to -1") << digits << false << Edit::Delete << 2 << -1 << ""
                                     << "12" << 2 << 0 << true;
    QTest::newRow("delete from the lowest to the highest int")
        << digits << false << Edit::Delete << Min << Max << ""
        << "" << 0 << 0 << true;
    // A reversed range is not swapped but ignored. The caret stays at 5, where setText() left it,
    // and there is nothing to undo, so the initial text does not count as an undo step either.
    QTest::newRow("delete a reversed range") << digits << false << Edit::Delete << 3 << 1 << ""
                                             << "12345" << 5 << 0 << false;
    // Both ends are cut to 5, which leaves an empty range at the end, and the replacement becomes
    // an append.
    QTest::newRow("replace wholly beyond the end")
        << digits << false << Edit::Replace << 10 << 20 << "6"
        << "123456" << 6 << 0 << true;

    // One character short of the 50 000 the field accepts by this route, so the next two rows fall
    // on either side of that limit.
    const QString almostFull(49'999, u'1');
    QTest::newRow("insert up to 50 000") << almostFull << false << Edit::Insert << -1 << 0 << "2"
                                         << QString(49'999, u'1') + "2" << 50'000 << 0 << true;
    // 49 999 + 2 would be 50 001. The insert is refused whole instead of being cut to fit, and the
    // bell rings once.
    QTest::newRow("insert beyond 50 000") << almostFull << false << Edit::Insert << -1 << 0 << "22"
                                          << QString(49'999, u'1') << 49'999 << 1 << false;
    // The characters taken out are counted off first: 50 000 - 2 + 2 is still 50 000, so a full
    // field accepts the edit.
    QTest::newRow("replace in a full field, as long as before")
        << QString(50'000, u'1') << false << Edit::Replace << 0 << 2 << "33"
        << "33" + QString(49'998, u'1') << 2 << 0 << true;

    // Characters removed and inserted count together: 5 + 996 = 1001. Up to 1000 an edit can be
    // undone; beyond that it is still carried out but leaves nothing to undo, as the two deletes
    // below show from either side.
    QTest::newRow("replace moving 1001 characters")
        << digits << false << Edit::Replace << 0 << 5 << QString(996, u'7') << QString(996, u'7')
        << 996 << 0 << false;
    QTest::newRow("delete 1000 characters")
        << QString(1000, u'9') + "42" << false << Edit::Delete << 0 << 1000 << ""
        << "42" << 0 << 0 << true;
    QTest::newRow("delete 1001 characters")
        << QString(1001, u'9') + "42" << false << Edit::Delete << 0 << 1001 << ""
        << "42" << 0 << 0 << false;

    // A read-only field refuses silently: text and caret stay as they were and the bell does not
    // ring.
    QTest::newRow("insert into a read-only field")
        << digits << true << Edit::Insert << 2 << 0 << "67"
        << "12345" << 5 << 0 << false;
    QTest::newRow("delete from a read-only field")
        << digits << true << Edit::Delete << 0 << -1 << ""
        << "12345" << 5 << 0 << false;
}

// Dictation tools, on-screen keyboards and test tools edit the field through
// the reader's bus, and get what a paste over the range would do.
void TestAccessibility::editsThroughTheReader() {
    QFETCH(QString, initial);
    QFETCH(bool, readOnly);
    QFETCH(Edit, edit);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(int, rings);
    QFETCH(bool, undoable);
    field_->setText(initial);
    field_->setReadOnly(readOnly);
    QAccessibleEditableTextInterface* editable = interface(field_)->editableTextInterface();
    QVERIFY(editable != nullptr);

    switch (edit) {
    case Edit::Insert:
        editable->insertText(start, inserted);
        break;
    case Edit::Delete:
        editable->deleteText(start, end);
        break;
    case Edit::Replace:
        editable->replaceText(start, end, inserted);
        break;
    }

    QCOMPARE(field_->text(), expected);
    QCOMPARE(field_->cursorPosition(), caret);
    QCOMPARE(rings, rings);
    QCOMPARE(field_->isUndoAvailable(), undoable);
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
    field_->setText(text);
    QAccessibleTextInterface* textInterface = interface(field_)->textInterface();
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
    // The number is above what the program accepts but well within an int, and it has to be
    // reported as it is, not cut to the accepted range.
    QTest::newRow("beyond the range") << QStringLiteral("1000000001") << 1000000001;
    QTest::newRow("negative") << QStringLiteral("-1") << -1;
    // Text that is no number gives the value 0, while the text a reader gets stays "ab".
    QTest::newRow("no number") << QStringLiteral("ab") << 0;
}

void TestAccessibility::fieldValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    field_->setText(text);
    QAccessibleValueInterface* valueInterface = interface(field_)->valueInterface();
    QVERIFY(valueInterface != nullptr);
    QCOMPARE(valueInterface->currentValue().toInt(), value);
    QCOMPARE(interface(field_)->text(QAccessible::Value), text);
}

void TestAccessibility::stepButtonsNamed() {
    QAccessibleInterface* fieldInterface = interface(field_);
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
        platform::announce(field_, text);
    }

    QCOMPARE(recorder.all(), said);
    for (const SpokenTexts::Spoken& spoken : recorder.spoken()) {
        // Inside the window, never in the way of the mouse or the focus.
        QCOMPARE(spoken.source->window(), window_.get());
        QCOMPARE(spoken.subject, QStringLiteral("Okno"));
        QCOMPARE(spoken.source->focusPolicy(), Qt::NoFocus);
        QVERIFY(spoken.source->size().isEmpty());
    }
    QVERIFY(field_->hasFocus());
}

// One QApplication made by this macro serves all the slots; init() needs it to exist before it
// creates a window.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
