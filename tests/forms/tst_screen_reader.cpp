// Both windows as a screen reader gets them: one window each, with no frame
// inside that a reader would take for a window of its own; the split result
// announced; the message box and the about box read in full when they open.
#include "form_test.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/spin_edit.h"
#include "program_texts.h"
#include "spoken_texts.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace {

// Questions Qt's accessibility interfaces directly, so no screen reader has to run. init() starts
// the program and waits until the field has the focus, the state in which a user would begin. A
// dialog that can only be examined while it is open is read inside a ModalCloser callback, which
// stores its findings and closes the dialog; the comparisons follow once the click has returned. A
// QCOMPARE inside the callback could leave it early, with the dialog still open.
const QString Message = QStringLiteral("Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!");

// Role of every accessible below `root`, by the object's name.
void collectRoles(QAccessibleInterface* root, QMap<QString, QAccessible::Role>& roles) {
    for (int child = 0; child < root->childCount(); ++child) {
        // A node without an interface or an object is skipped together with everything below it,
        // as there is no name to file it under.
        QAccessibleInterface* node = root->child(child);
        if (node == nullptr || node->object() == nullptr) {
            continue;
        }
        roles.insert(node->object()->objectName(), node->role());
        collectRoles(node, roles);
    }
}

// Names of the labels that label `labelled` and say so themselves.
QStringList labelNames(QAccessibleInterface* labelled) {
    QStringList names;
    for (const auto& [label, relation] : labelled->relations(QAccessible::Label)) {
        const auto back = label->relations(QAccessible::Labelled);
        // The relation has to hold in both directions: the label must name exactly one thing that
        // it labels, and that must be this object. A label that fails this is left out, so the
        // caller's comparison fails.
        if (back.size() == 1 && back.first().first->object() == labelled->object()) {
            names << label->text(QAccessible::Name);
        }
    }
    return names;
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowsHoldNoFrames_data();
    void windowsHoldNoFrames();
    void splitResultAnnounced();
    void messageBoxReadInFull();
    void dialogsReportModalWhileShown();
    void aboutBoxReadAsDialog();

private:
    ProgramForms program_;
    TForm1* form_ = nullptr;
    platform::SpinEdit* field_ = nullptr;
};

void TestScreenReader::init() {
    form_ = program_.start();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    field_ = form_->findChild<platform::SpinEdit*>("cislo");
    // Focus may arrive after the window has become active, so this is retried.
    // splitResultAnnounced() later checks that the focus is still there.
    QTRY_VERIFY(field_->hasFocus());
}

void TestScreenReader::cleanup() {
    program_.end();
    form_ = nullptr;
}

void TestScreenReader::windowsHoldNoFrames_data() {
    QTest::addColumn<bool>("about");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("main: field panel") << false << "Panel2" << QAccessible::Pane;
    QTest::newRow("main: button panel") << false << "Panel1" << QAccessible::Pane;
    QTest::newRow("main: field") << false << "cislo" << QAccessible::SpinBox;
    QTest::newRow("main: button") << false << "Button1" << QAccessible::Button;
    QTest::newRow("main: result group") << false << "GroupBox1" << QAccessible::Grouping;
    // Panel names belong to their window: Panel1 holds the button in the main window but the text
    // in the about box, hence the column that says which window is meant.
    QTest::newRow("about: text panel") << true << "Panel1" << QAccessible::Pane;
    QTest::newRow("about: button panel") << true << "Panel2" << QAccessible::Pane;
    QTest::newRow("about: O.K.") << true << "SpeedButton1" << QAccessible::Button;
}

void TestScreenReader::windowsHoldNoFrames() {
    QFETCH(bool, about);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    // The about box is examined without being shown. The cast gives both branches of the choice a
    // common type.
    QWidget* window = about ? static_cast<QWidget*>(program_.aboutBox()) : form_;
    QMap<QString, QAccessible::Role> roles;
    collectRoles(QAccessible::queryAccessibleInterface(window), roles);
    QVERIFY2(roles.contains(name), qPrintable(name));
    QCOMPARE(roles.value(name), role);
    // Looks at every name collected from the window, not just the one of this row, so a frame
    // added elsewhere in it fails too.
    for (auto found = roles.cbegin(); found != roles.cend(); ++found) {
        QVERIFY2(found.value() != QAccessible::Border, qPrintable(found.key() + " is a frame"));
    }
}

void TestScreenReader::splitResultAnnounced() {
    SKIP_UNLESS_ANNOUNCEMENTS_OBSERVABLE();
    // Has to exist before the click, so that it hears the announcement.
    SpokenTexts recorder;
    field_->setText("7389");
    form_->findChild<platform::FlatSpeedButton*>("Button1")->click();
    // 7389 is 5000 + 2 x 1000 + 200 + 100 + 50 + 20 + 10 + 5 + 2 x 2. Values that are not used are
    // announced as 0 and not left out.
    const QString expected = QStringLiteral(
        "Päťtisíckorunáčky: 1, Tisíckorunáčky: 2, "
        "Päťstokorunáčky: 0, Dvestokorunáčky: 1, Stokorunáčky: 1, Päťdesiatkorunáčky: 1, "
        "Dvadsaťkorunáčky: 1, Desaťkorunáčky: 1, Päťkorunáčky: 1, Dvojkorunáčky: 2, "
        "Korunáčky: 0");
    // Demands a single announcement with the whole result. It also guards the two lines below,
    // which read the first entry.
    QCOMPARE(recorder.all(), QStringList{expected});
    QCOMPARE(recorder.spoken()[0].subject, QString::fromUtf8(reference::TitlePrefix) + "7389");
    QCOMPARE(recorder.spoken()[0].source->window(), static_cast<QWidget*>(form_));
    QVERIFY(field_->hasFocus());

    // A rejected amount announces nothing beyond its message box.
    recorder.clear();
    field_->setText("1000000001");
    // The refusal opens a modal box, which must be answered before click() can return.
    ModalCloser closer;
    form_->findChild<platform::FlatSpeedButton*>("Button1")->click();
    QCOMPARE(closer.seen().size(), 1);
    QCOMPARE(recorder.all(), QStringList());
}

// The reader reads the focused button as the box opens; whichever it reads
// first, the box or its button, the whole message is in it.
void TestScreenReader::messageBoxReadInFull() {
    field_->setText("1000000001");
    QString boxDescription;
    QStringList boxLabels;
    QString buttonDescription;
    // Starts as a role that the box must not have, so the comparison below cannot pass on an
    // untouched value.
    QAccessible::Role boxRole = QAccessible::NoRole;
    // The box is read here, while it is open; what is needed later is copied into the variables
    // above. The click at the end closes the box and lets the outer click return.
    ModalCloser closer([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QAccessibleInterface* boxInterface = QAccessible::queryAccessibleInterface(box);
        boxRole = boxInterface->role();
        boxDescription = boxInterface->text(QAccessible::Description);
        boxLabels = labelNames(boxInterface);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        buttonDescription =
            QAccessible::queryAccessibleInterface(ok)->text(QAccessible::Description);
        ok->click();
    });
    form_->findChild<platform::FlatSpeedButton*>("Button1")->click();
    QCOMPARE(closer.seen().size(), 1);
    QCOMPARE(boxRole, QAccessible::AlertMessage);
    QCOMPARE(boxDescription, Message);
    QCOMPARE(boxLabels, QStringList{Message});
    // The button repeats the message because it has the focus when the box opens, and a reader may
    // start there.
    QCOMPARE(buttonDescription, Message);
}

// Qt's modality holds back input events only: a screen reader must learn
// from the dialog itself that the windows below take nothing meanwhile.
void TestScreenReader::dialogsReportModalWhileShown() {
    QList<bool> modal;
    QStringList values;
    ModalCloser closer([&](QWidget* window) {
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
        modal << bool(dialog->state().modal);
        // Of these values only the message box's is compared below.
        values << dialog->text(QAccessible::Value);
        window->close();
    });
    // The order matters: the message box comes first, so values.first() is its text, and the about
    // box second.
    field_->setText("1000000001");
    form_->findChild<platform::FlatSpeedButton*>("Button1")->click();
    form_->findChild<QAction*>("About1")->trigger();
    QCOMPARE(closer.seen().size(), 2);
    QCOMPARE(modal, (QList<bool>{true, true}));
    QCOMPARE(values.first(), Message);
}

void TestScreenReader::aboutBoxReadAsDialog() {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(program_.aboutBox());
    QCOMPARE(box->role(), QAccessible::Dialog);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("About"));
    QCOMPARE(box->text(QAccessible::Description),
             QStringLiteral("KavloTRIMESK, %1, © 2026 Autori programu KavloTRIMESK")
                 .arg(QString::fromUtf8(reference::AboutVersion)));
    // Each label is for the box, which keeps its title for its name.
    for (const char* name : {"ProductName", "Version", "Copyright"}) {
        const auto labelled =
            QAccessible::queryAccessibleInterface(program_.aboutBox()->findChild<QLabel*>(name))
                ->relations(QAccessible::Labelled);
        // Exactly one relation, and it leads to the box: the label describes nothing else.
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), program_.aboutBox());
    }
    // One direction only, unlike the message box, where labelNames() needs both. The box reports
    // no label of its own, and its name stays "About".
    QCOMPARE(box->relations(QAccessible::Label).size(), 0);
}

QTEST_APPLESS_MAIN(TestScreenReader)

#include "tst_screen_reader.moc"
