/*
 * Drives a SpinEdit with synthesized keys, mouse, drag, clipboard and input method events, and
 * checks its text, bell, undo history, selection and focus. Before each row init builds a fresh
 * active window holding a plain neighbour field and the SpinEdit, and cleanup deletes it again. A
 * counting function stands in for the bell, so tests that check it compare the counter after the
 * event they send. The clipboard and the style hints belong to the whole application and outlive a
 * row, so tests set the clipboard themselves before pasting.
 */
#include "platform/spin_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using platform::SpinEdit;

namespace {

// The window around the field; it records the keys that reach it.
class Window : public QWidget {
public:
    // Qt passes a key event that a widget leaves unaccepted on to its parent, so a key shows up
    // here only if the field let it through.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// The ways to step the value by one: the arrow keys, or the small buttons inside the field.
enum class Stepper { UpKey, DownKey, UpButton, DownButton };

// How a test edits a selection: every way a user has of removing or
// replacing it.
enum class Edit {
    Drop,
    DeleteKey,
    BackspaceKey,
    CutKey,
    TypeDigit,
    // Ctrl+BackSpace with no selection: it deletes back to the start of the word, so the amount
    // removed depends on the text and not on a selection.
    WordBackspace,
    MenuDelete,
    MenuCut
};

// The bell the field rings in place of the system beep.
int rings = 0;
// The bell is a plain function without context, compared by address in init, so the count has to
// live outside the test object.
void countRing() {
    ++rings;
}

// Stands for a large edit throughout: changes of this size are expected to stay out of the undo
// history, while changes of a few characters are expected to stay in it.
const QString Digits2000(2000, u'9');

// Drags text onto the field's left end and drops it there; true if taken.
bool drop(QWidget* field, const QString& text) {
    // The events are sent synchronously and hold only a pointer to the data, so a local object
    // lives long enough.
    QMimeData data;
    data.setText(text);
    // One pixel from the left edge lies before the first character, so the text is inserted at
    // position 0: dropping "34" on "12" gives "3412".
    const QPoint at(1, field->height() / 2);
    // The order matters: QApplication hands moves and drops to the widget that accepted the enter
    // event, so a drop sent alone would reach no field.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    return drop.isAccepted();
}

} // namespace

Q_DECLARE_METATYPE(Stepper)
Q_DECLARE_METATYPE(Edit)

class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these two around each test function, and around each row where there is a
    // table, so no row sees the text or undo history of another.
    void init();
    void cleanup();

    void typedKeys_data();
    void typedKeys();
    void typingLimit_data();
    void typingLimit();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void pasteIsNeitherFilteredNorLimited_data();
    void pasteIsNeitherFilteredNorLimited();
    void readOnlyFieldTakesNoPaste();
    void largePasteKeepsNoUndoCopy();
    void contextMenuPastesLikeTheKeys();
    void largeEditsKeepNoUndoHistory_data();
    void largeEditsKeepNoUndoHistory();
    void inputMethodKeepsNoLargeUndo_data();
    void inputMethodKeepsNoLargeUndo();
    void pressInSelectionStartsNoDrag();
    void holdsAtMostFiftyThousand();
    void longTextHoldsTheCaretSteady();
    void stepping_data();
    void stepping();
    void spinButtonsRepeatAndStayAside();
    void value_data();
    void value();
    void focusLossKeepsText_data();
    void focusLossKeepsText();
    void programFocusSelectsAll();
    void onlyFirstActivationSelectsAll();
    void tabSelectsAllMouseDoesNot();
    void shortcutOverride_data();
    void shortcutOverride();
    void windowShortcutWins_data();
    void windowShortcutWins();

private:
    // Owns both fields below as their parent. The raw pointers are valid only from init until the
    // window is reset in cleanup.
    std::unique_ptr<Window> window_;
    QLineEdit* neighbour_ = nullptr;
    SpinEdit* edit_ = nullptr;
};

void TestSpinEdit::init() {
    // The field rings the system's own beep unless told otherwise.
    QVERIFY(SpinEdit::setBell(&countRing) == SpinEdit::Bell(&QApplication::beep));
    rings = 0;
    window_ = std::make_unique<Window>();
    window_->resize(200, 80);
    // Created before the SpinEdit on purpose: the tab order follows the order of creation, and
    // tabSelectsAllMouseDoesNot relies on Tab leading from here to the field.
    neighbour_ = new QLineEdit(window_.get());
    neighbour_->setGeometry(0, 0, 145, 22);
    edit_ = new SpinEdit(window_.get());
    edit_->setGeometry(0, 30, 145, 22);
    // Ten characters is the limit that the typing and input method rows count against.
    edit_->setTypingLimit(10);
    // The Slovak decimal separator is the comma. Fixing the locale keeps the rows independent of
    // the machine's own settings.
    edit_->setLocale(QLocale(QLocale::Slovak, QLocale::Slovakia));
    window_->show();
    // A widget has the keyboard focus only while its window is active, so the wait must come
    // before setFocus and the check after it.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    edit_->setFocus();
    QVERIFY(edit_->hasFocus());
}

void TestSpinEdit::cleanup() {
    window_.reset();
    // The next init expects setBell to hand back the system beep as the previous bell, so leaving
    // the counter installed would make every later test fail in its setup.
    SpinEdit::setBell(&QApplication::beep);
}

// The table allows ASCII digits, both signs and the decimal separator of the field's locale, and
// nothing else that produces text. A refused key leaves "12" as it is and rings once. The "$" is
// refused when typed although "$10" can be pasted and is read as hexadecimal.
void TestSpinEdit::typedKeys_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("beeps");

    const QString sk = QStringLiteral("sk_SK");
    const QString en = QStringLiteral("en_US");
    const Qt::KeyboardModifiers none;
    // Every row types into a field that shows "12" with the caret at the end.
    QTest::newRow("digit") << sk << int(Qt::Key_7) << "7" << none << "127" << false;
    QTest::newRow("keypad digit") << sk << int(Qt::Key_0) << "0"
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "120" << false;
    QTest::newRow("plus") << sk << int(Qt::Key_Plus) << "+"
                          << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12+" << false;
    QTest::newRow("minus") << sk << int(Qt::Key_Minus) << "-" << none << "12-" << false;
    QTest::newRow("comma, Slovak separator")
        << sk << int(Qt::Key_Comma) << "," << none << "12," << false;
    QTest::newRow("period, not Slovak") << sk << int(Qt::Key_Period) << "." << none << "12" << true;
    QTest::newRow("period, English separator")
        << en << int(Qt::Key_Period) << "." << none << "12." << false;
    QTest::newRow("comma, not English") << en << int(Qt::Key_Comma) << "," << none << "12" << true;
    QTest::newRow("letter") << sk << int(Qt::Key_A) << "a" << none << "12" << true;
    QTest::newRow("capital letter")
        << sk << int(Qt::Key_X) << "X" << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12" << true;
    QTest::newRow("hex prefix") << sk << int(Qt::Key_Dollar) << "$"
                                << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12" << true;
    QTest::newRow("space") << sk << int(Qt::Key_Space) << " " << none << "12" << true;
    // U+0663 is a digit to Unicode, so a filter built on QChar::isDigit would let it in; only 0 to
    // 9 are expected to pass.
    QTest::newRow("non-ASCII digit")
        << sk << int(Qt::Key_unknown) << QString(QChar(0x0663)) << none << "12" << true;
    QTest::newRow("Alt+letter") << sk << int(Qt::Key_Z) << "z"
                                << Qt::KeyboardModifiers(Qt::AltModifier) << "12" << true;
    QTest::newRow("Return") << sk << int(Qt::Key_Return) << "\r" << none << "12" << true;
    QTest::newRow("keypad Enter") << sk << int(Qt::Key_Enter) << "\r"
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "12" << true;
    // Editing keys may carry a control character as text, here "\b"; the filter must not mistake
    // it for a refused letter.
    QTest::newRow("Backspace") << sk << int(Qt::Key_Backspace) << "\b" << none << "1" << false;
}

void TestSpinEdit::typedKeys() {
    QFETCH(QString, locale);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    QFETCH(bool, beeps);

    edit_->setLocale(QLocale(locale));
    edit_->setText(QStringLiteral("12"));
    // Reset after the text is set, so that only the key sent below is counted.
    rings = 0;

    // The text is passed along with the key, because for rows such as the non-ASCII digit it
    // cannot be derived from the key code.
    QTest::sendKeyEvent(QTest::Click, edit_, Qt::Key(key), keyText, modifiers);

    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, beeps ? 1 : 0);
    // Refused or typed, the key stops at the field.
    QVERIFY(!window_->keys.contains(key));
}

// What counts is the length after the key: 9 + 1 = 10 still fits, 10 + 1 = 11 is refused, and
// typing over one selected character of ten gives 10 - 1 + 1 = 10.
void TestSpinEdit::typingLimit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("beeps");

    // The field takes ten typed characters; "5" is typed in each row.
    QTest::newRow("tenth character") << "123456789" << 9 << 0 << "1234567895" << false;
    QTest::newRow("eleventh character") << "1000000000" << 10 << 0 << "1000000000" << true;
    QTest::newRow("over one selected at the limit")
        << "1000000000" << 0 << 1 << "5000000000" << false;
    QTest::newRow("over all selected at the limit") << "1000000000" << 0 << 10 << "5" << false;
    // Text that is already too long is kept as it stands; the limit only refuses the next typed
    // character.
    QTest::newRow("pasted beyond the limit") << "123456789012" << 12 << 0 << "123456789012" << true;
}

void TestSpinEdit::typingLimit() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, expected);
    QFETCH(bool, beeps);

    edit_->setText(text);
    edit_->setSelection(selectionStart, selectionLength);
    rings = 0;

    QTest::keyClick(edit_, Qt::Key_5);

    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, beeps ? 1 : 0);
}

// A commit is taken or refused as a whole. "3a" does not leave its "3" behind, and nine digits
// after "12" would make eleven characters, one beyond the limit, so none of them is inserted.
void TestSpinEdit::inputMethodCommit_data() {
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("beeps");

    // Every row commits into a field that shows "12" with the caret at the end.
    QTest::newRow("digits") << "34"
                            << "1234" << false;
    QTest::newRow("digits and a letter") << "3a"
                                         << "12" << true;
    QTest::newRow("beyond the typing limit") << "345678901"
                                             << "12" << true;
}

void TestSpinEdit::inputMethodCommit() {
    QFETCH(QString, commit);
    QFETCH(QString, expected);
    QFETCH(bool, beeps);

    edit_->setText(QStringLiteral("12"));
    rings = 0;

    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(edit_, &event);

    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, beeps ? 1 : 0);
}

// Typing rules do not apply to the clipboard: letters, a "$" and text past ten characters all go
// in without a ring. In the third row 10 + 2 characters give twelve.
void TestSpinEdit::pasteIsNeitherFilteredNorLimited_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hexadecimal") << ""
                                 << "$10"
                                 << "$10";
    QTest::newRow("twelve characters") << ""
                                       << "123456789012"
                                       << "123456789012";
    QTest::newRow("onto a full field") << "1000000000"
                                       << "77"
                                       << "100000000077";
    QTest::newRow("letters") << "1"
                             << "abc"
                             << "1abc";
    // Beyond the line edit's own default maximum of 32767.
    QTest::newRow("forty thousand characters")
        << "" << QString(40'000, u'0') + "42" << QString(40'000, u'0') + "42";
}

void TestSpinEdit::pasteIsNeitherFilteredNorLimited() {
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    edit_->setText(text);
    QApplication::clipboard()->setText(clipboard);
    rings = 0;

    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, 0);
}

// As with the line edit's own edits: a read-only field keeps its text.
void TestSpinEdit::readOnlyFieldTakesNoPaste() {
    edit_->setText(QStringLiteral("41"));
    edit_->setReadOnly(true);
    QApplication::clipboard()->setText(QStringLiteral("7389"));
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit_->text(), QStringLiteral("41"));
}

void TestSpinEdit::largePasteKeepsNoUndoCopy() {
    // The line edit would keep every pasted and every replaced character in
    // its undo history, for good; a large paste must leave nothing there.
    const QString large(40'000, u'7');
    QApplication::clipboard()->setText(large);
    // From the second round on the paste also replaces 40,000 selected characters, so both kinds
    // of copy, inserted and removed, are checked.
    for (int paste = 0; paste < 3; ++paste) {
        edit_->selectAll();
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit_->text().size(), large.size());
        QVERIFY2(!edit_->isUndoAvailable(), "a large paste went into the undo history");
    }
    QCOMPARE(edit_->cursorPosition(), large.size());

    // Into the middle of the text, at the caret.
    edit_->setText(QStringLiteral("12"));
    edit_->setCursorPosition(1);
    // Shift+Insert is the other paste shortcut and is expected to take the same route as Ctrl+V.
    QTest::keyClick(edit_, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit_->text(), "1" + large + "2");
    QCOMPARE(edit_->cursorPosition(), 1 + large.size());

    // A small paste stays undoable, as users expect.
    edit_->setText(QStringLiteral("12"));
    // setText has just cleared the line edit's undo history, so the single Ctrl+Z below can take
    // back nothing but this paste.
    QApplication::clipboard()->setText(QStringLiteral("34"));
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit_->text(), QStringLiteral("1234"));
    QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit_->text(), QStringLiteral("12"));
}

void TestSpinEdit::contextMenuPastesLikeTheKeys() {
    const QString large = QString(40'000, u'0') + "42";
    // The clipboard is filled before the menu opens, because the line edit enables its Paste entry
    // according to what the clipboard holds at that moment.
    QApplication::clipboard()->setText(large);
    edit_->clear();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                            edit_->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit_, &event);
    QMenu* menu = nullptr;
    // The menu opens without blocking, so the test polls until it is the active popup.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QAction* paste = nullptr;
    // Matched by prefix because the line edit appends the shortcut to the entry's text after a
    // tab.
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QStringLiteral("&Paste"))) {
            paste = action;
        }
    }
    QVERIFY(paste != nullptr);
    paste->trigger();
    menu->close();
    QCOMPARE(edit_->text(), large);
    QVERIFY2(!edit_->isUndoAvailable(), "a large paste went into the undo history");
}

void TestSpinEdit::largeEditsKeepNoUndoHistory_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<Edit>("how");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("undoable");

    // Positions 1 to 2000 hold the nines, so removing that selection leaves exactly "12", and
    // typing a 5 over it leaves "152".
    const QString large = "1" + Digits2000 + "2";
    QTest::newRow("drop") << QStringLiteral("12") << 0 << 0 << Edit::Drop << Digits2000 + "12"
                          << false;
    QTest::newRow("Delete") << large << 1 << 2000 << Edit::DeleteKey << QStringLiteral("12")
                            << false;
    QTest::newRow("BackSpace") << large << 1 << 2000 << Edit::BackspaceKey << QStringLiteral("12")
                               << false;
    QTest::newRow("Ctrl+X") << large << 1 << 2000 << Edit::CutKey << QStringLiteral("12") << false;
    QTest::newRow("typed over") << large << 1 << 2000 << Edit::TypeDigit << QStringLiteral("152")
                                << false;
    // No selection here: the caret stands at the end and the 2000 digits form one word, so a
    // single key removes them all.
    QTest::newRow("Ctrl+BackSpace")
        << Digits2000 << 2000 << 0 << Edit::WordBackspace << QString() << false;
    QTest::newRow("menu Delete") << large << 1 << 2000 << Edit::MenuDelete << QStringLiteral("12")
                                 << false;
    QTest::newRow("menu Cut") << large << 1 << 2000 << Edit::MenuCut << QStringLiteral("12")
                              << false;
    // Small edits stay undoable, as users expect.
    QTest::newRow("small drop") << QStringLiteral("12") << 0 << 0 << Edit::Drop
                                << QStringLiteral("3412") << true;
    QTest::newRow("small Delete") << QStringLiteral("1234") << 1 << 2 << Edit::DeleteKey
                                  << QStringLiteral("14") << true;
    QTest::newRow("small Ctrl+X") << QStringLiteral("1234") << 1 << 2 << Edit::CutKey
                                  << QStringLiteral("14") << true;
    QTest::newRow("small typed over")
        << QStringLiteral("1234") << 1 << 2 << Edit::TypeDigit << QStringLiteral("154") << true;
    QTest::newRow("small Ctrl+BackSpace")
        << QStringLiteral("1234") << 4 << 0 << Edit::WordBackspace << QString() << true;
    QTest::newRow("small menu Cut")
        << QStringLiteral("1234") << 1 << 2 << Edit::MenuCut << QStringLiteral("14") << true;
}

void TestSpinEdit::largeEditsKeepNoUndoHistory() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(Edit, how);
    QFETCH(QString, expected);
    QFETCH(bool, undoable);

    edit_->setText(text);
    edit_->setCursorPosition(selectionStart);
    if (selectionLength > 0) {
        edit_->setSelection(selectionStart, selectionLength);
    }
    // Taken before the edit, because a cut removes the selection that the clipboard is later
    // compared with.
    const QString selected = edit_->selectedText();
    // Without this, text left by an earlier row could satisfy the clipboard check after a cut that
    // copied nothing.
    QApplication::clipboard()->clear();
    // Opens the context menu and triggers the entry whose text starts with the given name,
    // mnemonic mark included, as in "Cu&t". The lambda returns nothing because the QVERIFY macros
    // leave it with a bare return.
    const auto menuEntry = [this](const QString& name) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                edit_->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit_, &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(name)) {
                entry = action;
            }
        }
        QVERIFY(entry != nullptr);
        entry->trigger();
        menu->close();
    };
    switch (how) {
    case Edit::Drop:
        // The flag also picks the amount: two characters for the row that expects an undo entry,
        // 2000 for the one that does not.
        QVERIFY(drop(edit_, undoable ? QStringLiteral("34") : Digits2000));
        break;
    case Edit::DeleteKey:
        QTest::keyClick(edit_, Qt::Key_Delete);
        break;
    case Edit::BackspaceKey:
        QTest::keyClick(edit_, Qt::Key_Backspace);
        break;
    case Edit::CutKey:
        QTest::keyClick(edit_, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), selected);
        break;
    case Edit::TypeDigit:
        QTest::keyClick(edit_, Qt::Key_5, Qt::NoModifier);
        break;
    case Edit::WordBackspace:
        QTest::keyClick(edit_, Qt::Key_Backspace, Qt::ControlModifier);
        break;
    case Edit::MenuDelete:
        menuEntry(QStringLiteral("Delete"));
        break;
    case Edit::MenuCut:
        menuEntry(QStringLiteral("Cu&t"));
        QCOMPARE(QApplication::clipboard()->text(), selected);
        break;
    }
    QCOMPARE(edit_->text(), expected);
    QCOMPARE(edit_->isUndoAvailable(), undoable);
    QCOMPARE(rings, 0);

    // One undo must bring a small edit back completely, even typing over a selection, which both
    // removes and inserts. After a large edit the same key must change nothing.
    QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit_->text(), undoable ? text : expected);
}

void TestSpinEdit::inputMethodKeepsNoLargeUndo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<int>("replacementStart");
    QTest::addColumn<int>("replacementLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("undone");

    // Each row may start a composition (the preedit), then commits "5".
    // "undone" is what undoing everything there is to undo leaves.
    const QString large = "1" + Digits2000 + "2";
    // Starting the composition removes the selection as a large edit with no undo entry, and the
    // later commit of "5" is a small one of its own. Undoing everything therefore takes back the 5
    // only and leaves "12", not the nines.
    QTest::newRow("composing over a large selection")
        << large << 1 << 2000 << QStringLiteral("5") << 0 << 0 << QStringLiteral("152")
        << QStringLiteral("12");
    // Without a composition, removal and insertion come in one large step, so there is nothing to
    // undo and "152" stays.
    QTest::newRow("committing over a large selection")
        << large << 1 << 2000 << QString() << 0 << 0 << QStringLiteral("152")
        << QStringLiteral("152");
    // The caret before the "2"; the input method replaces the 2000 nines.
    QTest::newRow("committing over a large range")
        << large << 2001 << 0 << QString() << -2000 << 2000 << QStringLiteral("152")
        << QStringLiteral("152");
    // Small edits stay undoable, as users expect.
    QTest::newRow("composing over a small selection")
        << QStringLiteral("1234") << 1 << 2 << QStringLiteral("5") << 0 << 0
        << QStringLiteral("154") << QStringLiteral("1234");
    // The replacement start counts from the caret: 3 - 2 = 1, so two characters from position 1,
    // the "23", give way to the 5.
    QTest::newRow("committing over a small range")
        << QStringLiteral("1234") << 3 << 0 << QString() << -2 << 2 << QStringLiteral("154")
        << QStringLiteral("1234");
}

void TestSpinEdit::inputMethodKeepsNoLargeUndo() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, preedit);
    QFETCH(int, replacementStart);
    QFETCH(int, replacementLength);
    QFETCH(QString, expected);
    QFETCH(QString, undone);

    // With 0 the commits below still go in without a ring, so 0 does not mean that nothing may be
    // typed.
    edit_->setTypingLimit(0);
    edit_->setText(text);
    edit_->setCursorPosition(selectionStart);
    if (selectionLength > 0) {
        edit_->setSelection(selectionStart, selectionLength);
    }
    if (!preedit.isEmpty()) {
        // Preedit text is shown but is not yet part of text(); only the commit that follows
        // inserts it.
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(edit_, &composing);
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("5"), replacementStart, replacementLength);
    QApplication::sendEvent(edit_, &commit);
    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, 0);

    // One edit may take several undo steps. The bound of four ends the loop even if the history
    // never runs out, and the comparison then fails instead of hanging.
    for (int undo = 0; undo < 4 && edit_->isUndoAvailable(); ++undo) {
        edit_->undo();
    }
    QCOMPARE(edit_->text(), undone);
}

void TestSpinEdit::pressInSelectionStartsNoDrag() {
    // Like the system's own edit fields, the field drags no text out: a
    // move-drag would remove the selection through the line edit's own path,
    // one undo entry a character. A press in the selection places the caret.
    edit_->setText(Digits2000);
    edit_->selectAll();
    int childrenAdded = 0;
    // A drag is a QDrag object created with the field as its parent. Counting ChildAdded events
    // catches one even if it is gone again before findChildren could see it. The filter returns
    // false, so the field handles its events as usual.
    struct ChildCount : QObject {
        int* count;
        explicit ChildCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            *count += event->type() == QEvent::ChildAdded ? 1 : 0;
            return false;
        }
    } watch(&childrenAdded);
    edit_->installEventFilter(&watch);

    const QPoint press(20, edit_->height() / 2);
    // Four times the start distance puts the pointer well past the point where a press counts as a
    // drag.
    const QPoint away = press + QPoint(4 * QApplication::startDragDistance(), 0);
    QTest::mousePress(edit_, Qt::LeftButton, Qt::NoModifier, press);
    // No button changes during a move, hence NoButton, but the left one is reported as held;
    // without that it would be a mere hover and start no drag in any case.
    QMouseEvent move(QEvent::MouseMove, away, edit_->mapToGlobal(away), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit_, &move);
    QVERIFY(edit_->findChildren<QDrag*>().isEmpty());
    // Held still, the line edit would start a drag after the drag time.
    QTest::qWait(QApplication::startDragTime() + 200);
    QTest::mouseRelease(edit_, Qt::LeftButton, Qt::NoModifier, away);

    QCOMPARE(childrenAdded, 0);
    QCOMPARE(edit_->text(), Digits2000);
    QVERIFY(!edit_->isUndoAvailable());
}

void TestSpinEdit::holdsAtMostFiftyThousand() {
    // 40 002 characters still paste whole: the amount is read from all of them.
    const QString amount = QString(40'000, u'0') + "42";
    QApplication::clipboard()->setText(amount);
    edit_->clear();
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit_->text(), amount);
    QCOMPARE(edit_->checkedValue(), 42);

    // 9 998 more fill the field to 50 000; one more is refused whole, with
    // the bell, by paste and by drop alike.
    QApplication::clipboard()->setText(QString(9'998, u'1'));
    // 40,002 + 9,998 = 50,000, so the limit itself is still allowed.
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit_->text().size(), 50'000);
    QCOMPARE(rings, 0);
    const QString full = edit_->text();
    QApplication::clipboard()->setText(QStringLiteral("1"));
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rings, 1);
    QVERIFY(!drop(edit_, QStringLiteral("1")));
    QCOMPARE(rings, 2);
    QCOMPARE(edit_->text(), full);

    // Over a selection, what counts is the length after the paste.
    edit_->setSelection(0, 2);
    // Three characters over two selected ones would make 50,000 - 2 + 3 = 50,001, so the paste is
    // refused and the third ring follows.
    QApplication::clipboard()->setText(QStringLiteral("333"));
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rings, 3);
    // The refused paste must have left the selection in place: these two characters are expected
    // to land over the same first two, keeping the length at 50,000 and the bell silent.
    QApplication::clipboard()->setText(QStringLiteral("33"));
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rings, 3);
    QCOMPARE(edit_->text(), "33" + full.sliced(2));
}

void TestSpinEdit::longTextHoldsTheCaretSteady() {
    // Each blink would redraw the whole text: beyond 1000 characters the
    // focused field's caret stops blinking, and blinks again when the text
    // is short or the focus is elsewhere.
    QStyleHints* hints = QGuiApplication::styleHints();
    // The flash time is a setting of the whole application, so the original is kept to tell
    // whether the field gives it back.
    const int desktop = hints->cursorFlashTime();
    // On a desktop whose caret does not blink this would already be 0, and the comparisons below
    // could not tell steady from restored.
    QVERIFY(desktop > 0);
    edit_->setText(QString(1000, u'1'));
    QCOMPARE(hints->cursorFlashTime(), desktop);
    edit_->setText(QString(1001, u'1'));
    QCOMPARE(hints->cursorFlashTime(), 0);
    neighbour_->setFocus();
    QCOMPARE(hints->cursorFlashTime(), desktop);
    edit_->setFocus();
    QCOMPARE(hints->cursorFlashTime(), 0);
    // The text is shortened by a key here, not by setText, so the caret must follow the user's
    // edits too.
    edit_->selectAll();
    QTest::keyClick(edit_, Qt::Key_Delete);
    QCOMPARE(hints->cursorFlashTime(), desktop);

    // A field that goes away steady gives the desktop's flash time back.
    edit_->setText(QString(2000, u'1'));
    QCOMPARE(hints->cursorFlashTime(), 0);
    delete edit_;
    // The window dropped the deleted field from its children, so cleanup will not delete it twice;
    // the null keeps a stale pointer from staying around.
    edit_ = nullptr;
    QCOMPARE(hints->cursorFlashTime(), desktop);
}

void TestSpinEdit::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Stepper>("stepper");
    QTest::addColumn<QString>("expected");

    const auto up = Stepper::UpKey;
    const auto down = Stepper::DownKey;
    QTest::newRow("Up") << "41" << up << "42";
    QTest::newRow("Down") << "41" << down << "40";
    // $10 is 16, and the step writes the result back in decimal, so the notation is lost.
    QTest::newRow("hexadecimal text") << "$10" << up << "17";
    QTest::newRow("below zero, no clamping") << "0" << down << "-1";
    QTest::newRow("past the accepted range, no clamping") << "1000000000" << up << "1000000001";
    // The sum wraps around the 32-bit range in both directions, and no ring marks it.
    QTest::newRow("wraps at the top") << "2147483647" << up << "-2147483648";
    QTest::newRow("wraps at the bottom") << "-2147483648" << down << "2147483647";
    QTest::newRow("not a number steps from 0") << "abc" << up << "1";
    QTest::newRow("too large steps from 0") << "9999999999" << down << "-1";
    QTest::newRow("up button") << "41" << Stepper::UpButton << "42";
    QTest::newRow("down button") << "41" << Stepper::DownButton << "40";
}

void TestSpinEdit::stepping() {
    QFETCH(QString, text);
    QFETCH(Stepper, stepper);
    QFETCH(QString, expected);

    edit_->setText(text);
    rings = 0;

    // The buttons are children of the field and are found by object name, so renaming them in the
    // widget breaks these rows.
    const auto button = [this](const char* name) {
        return edit_->findChild<QToolButton*>(QString::fromLatin1(name));
    };
    switch (stepper) {
    case Stepper::UpKey:
        QTest::keyClick(edit_, Qt::Key_Up);
        break;
    case Stepper::DownKey:
        QTest::keyClick(edit_, Qt::Key_Down);
        break;
    case Stepper::UpButton:
        QTest::mouseClick(button("upButton"), Qt::LeftButton);
        break;
    case Stepper::DownButton:
        QTest::mouseClick(button("downButton"), Qt::LeftButton);
        break;
    }

    // One click or key press is one step, with no beep.
    QCOMPARE(edit_->text(), expected);
    QCOMPARE(rings, 0);
    // A click on a button must not take the focus away from the field, or the next typed digit
    // would go elsewhere.
    QVERIFY(edit_->hasFocus());
}

void TestSpinEdit::spinButtonsRepeatAndStayAside() {
    const auto buttons = edit_->findChildren<QToolButton*>();
    QCOMPARE(buttons.size(), 2);
    for (const QToolButton* button : buttons) {
        QVERIFY(button->autoRepeat());
        // Milliseconds: a held button waits 400 before its first repeat, then steps every 100,
        // about ten times a second.
        QCOMPARE(button->autoRepeatDelay(), 400);
        QCOMPARE(button->autoRepeatInterval(), 100);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Inside the right edge, and the text stops short of it.
        QVERIFY(edit_->rect().contains(button->geometry()));
        // The button may end at most three pixels short of the field's right edge, which leaves
        // room for a frame.
        QVERIFY(button->x() + button->width() >= edit_->width() - 3);
        QVERIFY(edit_->textMargins().right() >= button->width());
    }

    // A step happens on the press itself; the release adds none.
    auto* up = edit_->findChild<QToolButton*>(QStringLiteral("upButton"));
    edit_->setText(QStringLiteral("41"));
    QTest::mousePress(up, Qt::LeftButton);
    QCOMPARE(edit_->text(), QStringLiteral("42"));
    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(edit_->text(), QStringLiteral("42"));
}

// An empty optional is expected only where the number does not fit in 32 bits. Text that is no
// number at all, even an empty one, gives 0, so callers can tell "too large" from "nothing
// entered" but not "0" from "abc".
void TestSpinEdit::value_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<std::int32_t>>("checked");

    using Checked = std::optional<std::int32_t>;
    QTest::newRow("empty") << "" << Checked(0);
    QTest::newRow("lone minus") << "-" << Checked(0);
    QTest::newRow("decimal separator") << "12,5" << Checked(0);
    QTest::newRow("beyond 32 bits") << "9999999999" << Checked();
    QTest::newRow("just beyond 32 bits") << "2147483648" << Checked();
    QTest::newRow("hexadecimal") << "$10" << Checked(16);
    QTest::newRow("negative") << "-5" << Checked(-5);
    QTest::newRow("plus sign") << "+5" << Checked(5);
    QTest::newRow("32-bit minimum") << "-2147483648" << Checked(INT32_MIN);
}

void TestSpinEdit::value() {
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, checked);

    edit_->setText(text);
    QCOMPARE(edit_->checkedValue(), checked);
}

void TestSpinEdit::focusLossKeepsText_data() {
    // Reuses the texts above, among them unreadable and too large ones; the second column is
    // simply not fetched.
    value_data();
}

void TestSpinEdit::focusLossKeepsText() {
    QFETCH(QString, text);

    edit_->setText(text);
    // Leaving the field must neither correct nor clear what was entered: "$10" stays "$10" and
    // "12,5" stays as typed.
    neighbour_->setFocus(Qt::TabFocusReason);
    QVERIFY(!edit_->hasFocus());
    QCOMPARE(edit_->text(), text);
}

void TestSpinEdit::programFocusSelectsAll() {
    edit_->setText(QStringLiteral("12345"));
    // A partial selection to start with, so that the full one found at the end can only come from
    // regaining the focus.
    edit_->setSelection(1, 2);
    neighbour_->setFocus(Qt::TabFocusReason);
    QVERIFY(!edit_->hasFocus());

    edit_->setFocus(Qt::OtherFocusReason);

    QVERIFY(edit_->hasFocus());
    QCOMPARE(edit_->selectedText(), QStringLiteral("12345"));
}

void TestSpinEdit::onlyFirstActivationSelectsAll() {
    // A window of its own, so that the field has never had the focus.
    Window other;
    other.resize(200, 40);
    // The only widget in this window that can take the focus, so activating the window for the
    // first time hands it over without a call to setFocus.
    auto* field = new SpinEdit(&other);
    field->setGeometry(0, 0, 145, 22);
    field->setText(QStringLiteral("12345"));
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("12345"));

    // Switching windows and back keeps what the user selected.
    field->setSelection(1, 2);
    window_->activateWindow();
    // Activation is asynchronous. Without waiting for each change of window, the field might never
    // lose the focus and the check would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("23"));
}

void TestSpinEdit::tabSelectsAllMouseDoesNot() {
    edit_->setText(QStringLiteral("12345"));
    neighbour_->setFocus(Qt::TabFocusReason);

    QTest::keyClick(neighbour_, Qt::Key_Tab);
    QVERIFY(edit_->hasFocus());
    QCOMPARE(edit_->selectedText(), QStringLiteral("12345"));

    neighbour_->setFocus(Qt::TabFocusReason);
    // Four pixels from the left edge puts the caret before the first digit. A click must leave it
    // there instead of selecting everything as Tab does.
    QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(4, edit_->height() / 2));
    QVERIFY(edit_->hasFocus());
    QVERIFY(!edit_->hasSelectedText());
    QCOMPARE(edit_->cursorPosition(), 0);
}

// Before a shortcut fires, Qt offers the key to the focused widget as a ShortcutOverride event;
// accepting it claims the key as ordinary input. The rows claim editing keys and whatever would be
// typed or refused, and leave Ctrl+A, Ctrl+K, Alt combinations, F1 and Escape to the window.
void TestSpinEdit::shortcutOverride_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("claimed");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "" << false;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << "" << false;
    QTest::newRow("Alt+P") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::AltModifier) << "p"
                           << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << "" << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "" << false;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "" << true;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "" << true;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "" << true;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "" << true;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << "" << true;
    QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << true;
    // A refused key is claimed as well, so that it rings at the field instead of setting off a
    // window shortcut on the same letter.
    QTest::newRow("letter, to be refused") << int(Qt::Key_Q) << none << "q" << true;
    QTest::newRow("Return, to be refused") << int(Qt::Key_Return) << none << "\r" << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "" << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "" << true;
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << "" << true;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "" << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << true;
}

void TestSpinEdit::shortcutOverride() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, keyText);
    QFETCH(bool, claimed);

    QKeyEvent event(QEvent::ShortcutOverride, key, modifiers, keyText);
    event.ignore(); // as Qt's shortcut map sends it
    QApplication::sendEvent(edit_, &event);
    QCOMPARE(event.isAccepted(), claimed);
}

// Checks the same division of keys from the other side, with a real action in the window competing
// for them.
void TestSpinEdit::windowShortcutWins_data() {
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("fires");

    QTest::newRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << true;
    QTest::newRow("Ctrl+K") << QKeySequence(Qt::CTRL | Qt::Key_K) << true;
    QTest::newRow("Ctrl+C stays with the field") << QKeySequence(Qt::CTRL | Qt::Key_C) << false;
    QTest::newRow("digit stays with the field") << QKeySequence(Qt::Key_4) << false;
}

void TestSpinEdit::windowShortcutWins() {
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, fires);

    QAction action(window_.get());
    action.setShortcut(shortcut);
    // A shortcut is live only once its action is attached to a widget. The action is local and
    // removes itself from the window when the test returns.
    window_->addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    // With the caret at the start, Ctrl+A would select and Ctrl+K would
    // delete if the field took them.
    edit_->setText(QStringLiteral("12345"));
    edit_->setCursorPosition(0);

    QTest::keyClick(edit_, shortcut[0].key(), shortcut[0].keyboardModifiers());

    QCOMPARE(triggered.count(), fires ? 1 : 0);
    if (fires) {
        // The count alone would not show the field acting on the same key as well, so the text and
        // selection must also be untouched.
        QCOMPARE(edit_->text(), QStringLiteral("12345"));
        QVERIFY(!edit_->hasSelectedText());
    }
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
