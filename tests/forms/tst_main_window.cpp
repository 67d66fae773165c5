/*
 * Runs the program's main window through what a user or a window system can do to it and compares
 * the results: title, counts, message boxes, geometry, accessibility and the exit code of the
 * event loop. The usual path is enterAmount, which puts a text into the field, then clickSplit,
 * which presses the button and returns the modal windows met on the way, then a comparison of the
 * title and counts(). init fetches form_ and cleanup clears it around each test row, so the
 * helpers work only between the two. A function ending in _data fills the table for the test of
 * the same name, and its columns must agree with that test's QFETCH calls in name and type.
 */
#include "form_test.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/spin_edit.h"
#include "program_texts.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <optional>
#include <utility>

namespace {

// The title before a first split; the message box for a refused amount carries it too.
const QString StartTitle = QString::fromUtf8(reference::ProgramTitle);
const QString Rejection = QString::fromUtf8(reference::RejectionMessage);
// The main window's title after a split of the amount written in digits.
QString titleOf(const char* digits) {
    // The digits are those of the amount as read, not of the text entered: "$10" gives the title
    // for "16".
    return QString::fromUtf8(reference::TitlePrefix) + QLatin1String(digits);
}
// From the largest value to the smallest. The expected lists of counts are matched to this one by
// position, so a change of order here changes what each of them means.
const QStringList CountNames = {"c5000", "c1000", "c500", "c200", "c100", "c50",
                                "c20",   "c10",   "c5",   "c2",   "c1"};

enum class ExitRoute { ShortcutKey, MenuItem, TitleBar };

} // namespace

// Lets the test table store an ExitRoute in a column. The macro specialises a Qt template, so it
// has to stand at global scope, after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(ExitRoute)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpState();
    void acceptedSplit_data();
    void acceptedSplit();
    void rejectionKeepsLastResult_data();
    void rejectionKeepsLastResult();
    void enterDoesNotSplit();
    void steppingDoesNotSplit();
    void countsReadWithTheirRows_data();
    void countsReadWithTheirRows();
    void screenReaderSees_data();
    void screenReaderSees();
    void onlyTheFieldTakesFocus();
    void reactivationKeepsSelection();
    void longPasteSplits();
    void designedGeometry_data();
    void designedGeometry();
    void titleBarButtons();
    void formScrollsOnlyBelowItsSize_data();
    void formScrollsOnlyBelowItsSize();
    void wheelScrollsANarrowFormAcross();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void menuKeysOutliveAStaleActiveWindow_data();
    void menuKeysOutliveAStaleActiveWindow();
    void menuKeysWaitForAModalDialog_data();
    void menuKeysWaitForAModalDialog();

private:
    // Searched for on each call instead of being kept, because form_ is set again for each test
    // row.
    platform::SpinEdit* field() const { return form_->findChild<platform::SpinEdit*>("cislo"); }
    QStringList counts() const;
    void enterAmount(const QString& text);
    QList<ModalCloser::Seen> clickSplit();
    // Kept out of the private slots, since Qt Test would run a slot without arguments as a test of
    // its own.
    void leaveActivationWithTheClosedBox();

    ProgramForms program_;
    // Borrowed from program_, and usable only from init to cleanup.
    TForm1* form_ = nullptr;
};

void TestMainWindow::init() {
    form_ = program_.start();
    // The tests press keys and ask for the focus, and a widget reports the focus only while its
    // window is the active one.
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

void TestMainWindow::cleanup() {
    program_.end();
    form_ = nullptr;
}

// Returns the texts in the order of CountNames. Each name there must belong to a label of the
// form, as the result of the search is used unchecked.
QStringList TestMainWindow::counts() const {
    QStringList texts;
    for (const QString& name : CountNames) {
        texts << form_->findChild<QLabel*>(name)->text();
    }
    return texts;
}

// Replaces the field's whole content without starting a split. An empty text leaves the field
// empty, and no selection remains, which menuKeysOutliveAStaleActiveWindow relies on.
void TestMainWindow::enterAmount(const QString& text) {
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    // Typing would refuse some of the characters these cases need.
    field()->insert(text);
}

QList<ModalCloser::Seen> TestMainWindow::clickSplit() {
    // Has to exist before the click: a refused amount opens a modal box inside mouseClick, which
    // would not return until something closed the box. An empty result means that no modal window
    // appeared.
    ModalCloser closer;
    QTest::mouseClick(form_->findChild<platform::FlatSpeedButton*>("Button1"), Qt::LeftButton);
    return closer.seen();
}

void TestMainWindow::startUpState() {
    QCOMPARE(form_->windowTitle(), StartTitle);
    QCOMPARE(field()->text(), QStringLiteral("0"));
    // One "0" for each name in CountNames.
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
    QCOMPARE(form_->pos(), QPoint(202, 125));
    QCOMPARE(form_->centralWidget()->size(), QSize(443, 252));
    QVERIFY(field()->hasFocus());
    // Typing replaces the "0" at once.
    QCOMPARE(field()->selectedText(), QStringLiteral("0"));
}

void TestMainWindow::acceptedSplit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("counts");

    // 5000 + 2 * 1000 + 200 + 100 + 50 + 20 + 10 + 5 + 2 * 2 = 7389, with no 500 and no 1.
    QTest::newRow("7389") << "7389" << titleOf("7389")
                          << QStringList{"1", "2", "0", "1", "1", "1", "1", "1", "1", "2", "0"};
    // The largest amount accepted: 200000 * 5000 = 1000000000. One more is refused, see
    // rejectionKeepsLastResult. It also gives the widest count in this table, six digits.
    QTest::newRow("maximum") << "1000000000" << titleOf("1000000000")
                             << QStringList{"200000", "0", "0", "0", "0", "0",
                                            "0",      "0", "0", "0", "0"};
    // The sign is accepted but does not show in the title.
    QTest::newRow("plus sign") << "+5" << titleOf("5") << QStringList{"0", "0", "0", "0", "0", "0",
                                                                      "0", "0", "1", "0", "0"};
    // The dollar sign marks a hexadecimal number: $10 is 16, split into 10 + 5 + 1.
    QTest::newRow("hexadecimal") << "$10" << titleOf("16")
                                 << QStringList{"0", "0", "0", "0", "0", "0",
                                                "0", "1", "1", "0", "1"};
    // Texts that are not a whole number count as an amount of 0 and bring no message box. "12,5"
    // is not cut down to 12.
    const QStringList zeros(CountNames.size(), QStringLiteral("0"));
    const QString zeroTitle = titleOf("0");
    QTest::newRow("empty reads as 0") << "" << zeroTitle << zeros;
    QTest::newRow("lone minus reads as 0") << "-" << zeroTitle << zeros;
    QTest::newRow("decimal separator reads as 0") << "12,5" << zeroTitle << zeros;
}

void TestMainWindow::acceptedSplit() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, counts);

    enterAmount(text);
    // An accepted amount opens no modal window.
    QCOMPARE(clickSplit().size(), 0);
    QCOMPARE(form_->windowTitle(), title);
    // QFETCH has declared a local variable named counts, which hides the method; hence this->.
    QCOMPARE(this->counts(), counts);
    QCOMPARE(field()->text(), text); // the program never rewrites the field
    // Each count is as wide as its text, from where it was designed.
    for (const QString& name : CountNames) {
        const auto* label = form_->findChild<QLabel*>(name);
        // The name is put in front of both sides so that a failure tells which label has the wrong
        // width.
        QCOMPARE(name + QLatin1Char(' ') + QString::number(label->width()),
                 name + QLatin1Char(' ') + QString::number(label->sizeHint().width()));
        // A second bound, independent of the size hint: the label must have room for its digits,
        // or they would be cut off.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(name));
    }
}

void TestMainWindow::rejectionKeepsLastResult_data() {
    QTest::addColumn<QString>("text");

    // The rows cover both sides of the accepted range and of a 32-bit integer. 2000000000 still
    // fits a signed one, whose largest value is 2147483647, but exceeds the maximum; 9999999999
    // does not fit and must be refused as well, not wrapped round into the range.
    QTest::newRow("one past maximum") << "1000000001";
    QTest::newRow("negative") << "-5";
    QTest::newRow("within 32 bits") << "2000000000";
    QTest::newRow("beyond 32 bits") << "9999999999";
    QTest::newRow("pasted beyond 32 bits") << "-99999999999";
}

void TestMainWindow::rejectionKeepsLastResult() {
    QFETCH(QString, text);

    // An accepted split comes first, so that the form shows something other than its starting
    // state. A refusal that cleared the counts could not be told from one that kept them if they
    // were zeros already.
    enterAmount("7389");
    clickSplit();
    const QString title = titleOf("7389");
    const QStringList before = {"1", "2", "0", "1", "1", "1", "1", "1", "1", "2", "0"};
    QCOMPARE(form_->windowTitle(), title);
    QCOMPARE(counts(), before);

    enterAmount(text);
    const QList<ModalCloser::Seen> seen = clickSplit();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, StartTitle);
    QCOMPARE(seen[0].text, Rejection);
    // An empty optional would not equal this one, so the window must have been recorded with an
    // icon value, and that value must be "no icon".
    QCOMPARE(seen[0].icon, std::optional(QMessageBox::NoIcon));
    QCOMPARE(seen[0].buttons.size(), 1);
    QCOMPARE(form_->windowTitle(), title);
    QCOMPARE(counts(), before);
}

void TestMainWindow::enterDoesNotSplit() {
    enterAmount("7389");
    // Nothing is expected to open. Should a key start a split that ends in a message box, the
    // closer records it and the test fails at the last comparison.
    ModalCloser closer;
    QTest::keyClick(field(), Qt::Key_Return);
    // The keypad's Enter is a different key code from Return, so both are pressed.
    QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form_->windowTitle(), StartTitle);
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
    QCOMPARE(closer.seen().size(), 0);
}

void TestMainWindow::steppingDoesNotSplit() {
    enterAmount("41");
    // One step up takes 41 to 42 in the field, while the title and the counts still show that no
    // split has taken place.
    QTest::keyClick(field(), Qt::Key_Up);
    QCOMPARE(field()->text(), QStringLiteral("42"));
    QCOMPARE(form_->windowTitle(), StartTitle);
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
}

void TestMainWindow::countsReadWithTheirRows_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The expected names are the counts for 7389: one 5000, two 2s and no 1.
    QTest::newRow("first") << "c5000"
                           << "1"
                           << "Päťtisíckorunáčky:";
    QTest::newRow("2 Sk") << "c2"
                          << "2"
                          << "Dvojkorunáčky:";
    QTest::newRow("last") << "c1"
                          << "0"
                          << "Korunáčky:";
}

// Named by the count alone and labelled by its caption, so that a reader
// reads the caption once, from the caption's label.
void TestMainWindow::countsReadWithTheirRows() {
    QFETCH(QString, count);
    QFETCH(QString, name);
    QFETCH(QString, label);
    enterAmount("7389");
    clickSplit();
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(form_->findChild<QLabel*>(count));
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // Qt has the group box label its controls too.
    QList<QAccessibleInterface*> labels;
    // Only static texts are kept, which leaves out the group box and should leave the caption
    // alone.
    for (const auto& [labelling, relation] : accessible->relations(QAccessible::Label)) {
        if (labelling->role() == QAccessible::StaticText) {
            labels << labelling;
        }
    }
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(QAccessible::Name), label);
    // The link is followed back from the caption as well: it must lead to this one count and to no
    // other object.
    const auto labelled = labels.first()->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), form_->findChild<QLabel*>(count));
}

void TestMainWindow::screenReaderSees_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // Tells whether the object has a description at all; the wording is not compared.
    QTest::addColumn<bool>("described");

    QTest::newRow("field") << "cislo" << QAccessible::SpinBox << "Suma v Sk (Slovenských korunách)"
                           << true;
    QTest::newRow("button") << "Button1" << QAccessible::Button << "ROZDELIŤ SUMU" << true;
    QTest::newRow("first count") << "c5000" << QAccessible::StaticText << "1" << false;
    QTest::newRow("last count") << "c1" << QAccessible::StaticText << "0" << false;
    QTest::newRow("about box") << "TAboutBox" << QAccessible::Dialog << "About" << true;
}

void TestMainWindow::screenReaderSees() {
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(bool, described);

    enterAmount("7389");
    clickSplit();
    // The about box is taken from program_; the other names are searched for among the form's
    // children.
    QWidget* widget = object == program_.aboutBox()->objectName()
                          ? program_.aboutBox()
                          : form_->findChild<QWidget*>(object);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(!accessible->text(QAccessible::Description).isEmpty(), described);
}

void TestMainWindow::onlyTheFieldTakesFocus() {
    QList<QWidget*> focusable;
    for (QWidget* widget : form_->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show along with the form, so controls that are
        // hidden themselves are left out.
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(form_)) {
            focusable << widget;
        }
    }
    QCOMPARE(focusable, QList<QWidget*>{field()});
    // With no other control to move to, Tab must leave the focus where it is.
    QTest::keyClick(field(), Qt::Key_Tab);
    QVERIFY(field()->hasFocus());
}

void TestMainWindow::reactivationKeepsSelection() {
    // Shown for the first time, the window selected the whole field
    // (startUpState); coming back to it keeps the user's selection.
    enterAmount("12345");
    // Starts at index 1 and takes two characters: "23" out of "12345". A part of the text is
    // chosen so that a renewed selection of the whole field would be noticed.
    field()->setSelection(1, 2);
    // A second window takes the activation away, so that activating the form again is a real
    // change.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QVERIFY(field()->hasFocus());
    QCOMPARE(field()->selectedText(), QStringLiteral("23"));
}

void TestMainWindow::longPasteSplits() {
    // 40000 zeros and then 42. A field cut off at QLineEdit's default maximum length of 32767
    // would keep zeros alone and split 0 instead of 42.
    QGuiApplication::clipboard()->setText(QString(40'000, u'0') + "42");
    field()->selectAll();
    // Goes through the real paste key, unlike enterAmount, which inserts the text directly.
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(clickSplit().size(), 0);
    QCOMPARE(form_->windowTitle(), titleOf("42"));
    // 42 = 2 * 20 + 2.
    QCOMPARE(counts(), (QStringList{"0", "0", "0", "0", "0", "0", "2", "0", "0", "1", "0"}));
}

// Each row gives a name, then x, y, width and height. A caption and its count share their y:
// Label2 and c5000 both stand at 32, Label8 and c20 likewise. The counts' width of 6 belongs to
// the single "0" they start with; after a split they are as wide as their new text, see
// acceptedSplit.
void TestMainWindow::designedGeometry_data() {
    addGeometryColumns();
    addControlRow("GroupBox1", 32, 64, 377, 137);
    addLabelRow("Label2", 16, 32, 89, 13);
    addLabelRow("Label3", 16, 48, 76, 13);
    addLabelRow("Label4", 16, 64, 84, 13);
    addLabelRow("Label5", 16, 80, 87, 13);
    addLabelRow("Label6", 16, 96, 69, 13);
    addLabelRow("Label7", 16, 112, 98, 13);
    addLabelRow("Label8", 216, 32, 94, 13);
    addLabelRow("Label9", 216, 48, 82, 13);
    addLabelRow("Label10", 216, 64, 70, 13);
    addLabelRow("Label11", 216, 80, 75, 13);
    addLabelRow("Label12", 216, 96, 54, 13);
    addLabelRow("c5000", 120, 32, 6, 13);
    addLabelRow("c1000", 120, 48, 6, 13);
    addLabelRow("c500", 120, 64, 6, 13);
    addLabelRow("c200", 120, 80, 6, 13);
    addLabelRow("c100", 120, 96, 6, 13);
    addLabelRow("c50", 120, 112, 6, 13);
    addLabelRow("c20", 320, 32, 6, 13);
    addLabelRow("c10", 320, 48, 6, 13);
    addLabelRow("c5", 320, 64, 6, 13);
    addLabelRow("c2", 320, 80, 6, 13);
    addLabelRow("c1", 320, 96, 6, 13);
    addControlRow("ToolBar1", 0, 0, 443, 9);
    addControlRow("Panel1", 264, 208, 145, 33);
    addControlRow("Button1", 2, 2, 136, 24);
    addControlRow("Panel2", 32, 16, 369, 29);
    addLabelRow("Label1", 5, 10, 175, 14);
    addControlRow("cislo", 220, 4, 145, 22);
}

void TestMainWindow::designedGeometry() {
    checkDesignedGeometry(form_);
}

void TestMainWindow::titleBarButtons() {
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY2(!flags.testFlag(Qt::WindowMaximizeButtonHint), "the main window has no maximise");
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    // Sizeable all the same (up to what the screens show), but never below
    // its designed size, which holds all of its content.
    QVERIFY(form_->maximumWidth() > form_->width() && form_->maximumHeight() > form_->height());
    // Compared at the starting size, so this holds only before anything has resized the window.
    QCOMPARE(form_->minimumSize(), form_->size());
    QCOMPARE(form_->centralWidget()->size(), QSize(443, 252));
}

void TestMainWindow::formScrollsOnlyBelowItsSize_data() {
    // The size left for the form below the menu bar; the test adds the menu bar's height to get
    // the window's size.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    QTest::newRow("designed size") << QSize(443, 252) << false << false;
    QTest::newRow("larger") << QSize(600, 400) << false << false;
    QTest::newRow("a narrow tile") << QSize(250, 700) << true << false;
    // 470 is 27 more than the designed width of 443. That leaves room for the vertical scroll bar,
    // which would otherwise cover part of the form and call for a horizontal one too.
    QTest::newRow("a short screen") << QSize(470, 150) << false << true;
    QTest::newRow("small both ways") << QSize(200, 120) << true << true;
}

// Given less than its designed size by a window system that decides sizes
// itself, the form scrolls, and every control can be scrolled into view; at
// its designed size and above nothing moves, and only the tool bar follows
// the width.
void TestMainWindow::formScrollsOnlyBelowItsSize() {
    QFETCH(QSize, client);
    QFETCH(bool, across);
    QFETCH(bool, down);
    auto* area = form_->findChild<QScrollArea*>();
    QVERIFY(area != nullptr);
    const int menu = form_->menuBar()->height();
    // Noted before the resize, to be compared with afterwards in the rows where nothing may move.
    const QPoint fieldAt = field()->mapTo(form_, QPoint());
    // Resizes the native window, as a window system would. QWidget::resize would be held to the
    // form's minimum size and could not produce the small rows.
    form_->windowHandle()->resize(client.width(), client.height() + menu);
    QTRY_COMPARE(form_->size(), QSize(client.width(), client.height() + menu));
    // The size is compared again after a short wait, because a later layout pass could still push
    // the window back to its minimum size.
    QTest::qWait(50);
    QCOMPARE(form_->size(), QSize(client.width(), client.height() + menu));
    QCOMPARE(area->horizontalScrollBar()->isVisible(), across);
    QCOMPARE(area->verticalScrollBar()->isVisible(), down);
    if (!across && !down) {
        QCOMPARE(field()->mapTo(form_, QPoint()), fieldAt);
        QCOMPARE(form_->findChild<QWidget*>("ToolBar1")->width(), client.width());
    }
    for (const char* name : {"Button1", "Label1", "c5000", "c1"}) {
        auto* control = form_->findChild<QWidget*>(name);
        area->ensureWidgetVisible(control, 0, 0);
        // The control's rectangle in the viewport's coordinates. It must lie inside completely; a
        // control that shows in part is not enough.
        const QRect shown(control->mapTo(area->viewport(), QPoint()), control->size());
        QVERIFY2(area->viewport()->rect().contains(shown), name);
    }
}

// In a narrow tile the form scrolls only across; a mouse with an ordinary
// wheel still reaches the button.
void TestMainWindow::wheelScrollsANarrowFormAcross() {
    auto* area = form_->findChild<QScrollArea*>();
    form_->windowHandle()->resize(250, 700);
    // The new size reaches the widgets through events, so the scroll bar is waited for. Once it is
    // there, the absence of the vertical one can be checked at once.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    // Where the form's controls let a turn of the wheel through.
    QWidget* viewport = area->viewport();
    const QPointF at(10, 10);
    // One notch downwards, with no horizontal part: an angle delta of -120 in y. As there is
    // nothing to scroll down, it has to move the form across instead.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    QVERIFY(area->horizontalScrollBar()->value() > 0);
}

void TestMainWindow::exitEndsTheProgram_data() {
    QTest::addColumn<ExitRoute>("route");
    QTest::newRow("Ctrl+K") << ExitRoute::ShortcutKey;
    QTest::newRow("menu item") << ExitRoute::MenuItem;
    QTest::newRow("title bar close") << ExitRoute::TitleBar;
}

void TestMainWindow::exitEndsTheProgram() {
    QFETCH(ExitRoute, route);

    // Runs once exec() below has started its loop. An exit taken before that would have no loop to
    // end, and exec() would go on waiting.
    QTimer::singleShot(0, form_, [this, route] {
        switch (route) {
        case ExitRoute::ShortcutKey:
            // Ctrl+K while the field has the focus.
            QTest::keyClick(field(), Qt::Key_K, Qt::ControlModifier);
            break;
        case ExitRoute::MenuItem:
            form_->findChild<QAction*>("Skoni1")->trigger();
            break;
        case ExitRoute::TitleBar: {
            // Delivered to the native window, where a close from the title bar arrives, rather
            // than by calling the form's close().
            QCloseEvent close;
            QApplication::sendEvent(form_->windowHandle(), &close);
            break;
        }
        }
    });
    // A window that is only hidden leaves the program running.
    bool stillRunning = false;
    // Ends the loop after two seconds with exit code 1, so that a program that does not end fails
    // the test instead of hanging it. The normal way out gives 0.
    QTimer::singleShot(2000, form_, [&stillRunning] {
        stillRunning = true;
        QCoreApplication::exit(1);
    });

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY2(!stillRunning, "the program did not end");
}

// The menu's keys, pressed into the main window, and what each one does: the
// titles of the windows it opens, and whether the main window stays.
void TestMainWindow::menuKeysOutliveAStaleActiveWindow_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("opens");
    QTest::addColumn<bool>("mainWindowStays");
    // Ctrl+A is also the usual key for selecting a field's whole text, so this row shows which of
    // the two gets it.
    QTest::newRow("Ctrl+A") << Qt::Key_A << "About1" << QStringList{"About"} << true;
    QTest::newRow("Ctrl+K") << Qt::Key_K << "Skoni1" << QStringList{} << false;
}

// A Wayland compositor's word on activation may come after a dialog has
// closed, and leave Qt counting the closed dialog as the active window
// while the main window has the keyboard.
void TestMainWindow::leaveActivationWithTheClosedBox() {
    QWidget* box = ProgramForms::aboutBox();
    // The box must exist and be closed already, as the state to be imitated is that of a window
    // that has gone.
    QVERIFY(box != nullptr && !box->isVisible());
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(box);
    QT_WARNING_POP
    QCOMPARE(QApplication::activeWindow(), box);
    // The two notions of the current window now disagree: the active widget window is the closed
    // box, while the keyboard focus is still with the main window.
    QCOMPARE(QGuiApplication::focusWindow(), form_->windowHandle());
}

void TestMainWindow::menuKeysOutliveAStaleActiveWindow() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, action);
    QFETCH(QStringList, opens);
    QFETCH(bool, mainWindowStays);

    enterAmount("7389");
    leaveActivationWithTheClosedBox();
    // A failed check inside the helper returns from the helper only, so the test has to ask for it
    // and stop here.
    if (QTest::currentTestFailed()) {
        return;
    }
    QSignalSpy triggered(form_->findChild<QAction*>(action), &QAction::triggered);
    ModalCloser closer;
    // Sent to the window rather than to the field, so that Qt finds the receiver itself, as it
    // does for a key from the window system.
    QTest::keyClick(form_->windowHandle(), key, Qt::ControlModifier);

    // Exactly once: a key that was handled twice would fail here as well.
    QCOMPARE(triggered.size(), 1);
    QStringList titles;
    for (const ModalCloser::Seen& seen : closer.seen()) {
        titles << seen.title;
    }
    QCOMPARE(titles, opens);
    QCOMPARE(form_->isVisible(), mainWindowStays);
    // The key went to the menu, not to the field's selection.
    QCOMPARE(field()->selectedText(), QString());
}

void TestMainWindow::menuKeysWaitForAModalDialog_data() {
    // The same keys serve here; the test reads the key column and leaves the others unread.
    menuKeysOutliveAStaleActiveWindow_data();
}

// While the about box is open the menu's keys do nothing, though the main
// window's keyboard focus gets them.
void TestMainWindow::menuKeysWaitForAModalDialog() {
    QFETCH(Qt::Key, key);

    QSignalSpy about(form_->findChild<QAction*>("About1"), &QAction::triggered);
    QSignalSpy exit(form_->findChild<QAction*>("Skoni1"), &QAction::triggered);
    // Pressed once: a key that did open the box again would meet it here.
    bool pressed = false;
    ModalCloser closer([this, key, &pressed](QWidget* box) {
        // exchange returns the former value while setting the flag, so the key is pressed at the
        // first showing alone. Pressing it at each one could open box after box without end.
        if (!std::exchange(pressed, true)) {
            QTest::keyClick(form_->windowHandle(), key, Qt::ControlModifier);
        }
        // Ends the box's modal loop, which lets the trigger below return.
        static_cast<QDialog*>(box)->reject();
    });
    // Returns only after the closer has dealt with the box, so the comparisons below see the final
    // state.
    form_->findChild<QAction*>("About1")->trigger();

    QCOMPARE(closer.seen().size(), 1);
    QCOMPARE(about.size(), 1); // the trigger that opened the box
    QCOMPARE(exit.size(), 0);
    QVERIFY(form_->isVisible());
}

// The macro creates no application object. The QApplication these tests use has to come from
// program_, which init starts before each row.
QTEST_APPLESS_MAIN(TestMainWindow)
#include "tst_main_window.moc"
