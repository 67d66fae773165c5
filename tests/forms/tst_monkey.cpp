// A seeded monkey on the real main window: thousands of random user actions,
// each followed by a comparison of everything the window shows with a small
// model of our own. The model reads the amount and splits it with the shared
// references of the tests, not with the program's code, so that the two can
// disagree.
//
// The seed is fixed, so every run (CI included) replays the same actions;
// KAVLO_MONKEY_SEED=<number> explores another sequence. A failure names the
// seed, the action and the actions before it.
#include "fewest_pieces.h"
#include "form_test.h"
#include "int_text_reading.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/spin_edit.h"
#include "program_texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Each pass of the test goes through runOne(): bring the window back to the front, run one action
// drawn by weight, check the limits on typed text, look for modal windows nobody expected, then
// compare title and counts with model_. Actions and checks report trouble as a QString, empty when
// all is well, and the test loop turns the first error into a failure with seed and log. Modal
// windows are answered by closer_ while the action that opened them is still running, and
// model_.modalsSeen says how many of them are accounted for. Every draw comes from random_, so the
// order of draws is part of what a seed means.
constexpr quint32 DefaultSeed = 20240917;
constexpr int ActionCount = 2000;
// Counts every character, sign and decimal point included. It binds typing alone: pasted text may
// be longer.
constexpr int TypingLimit = 10;
// The failing action is among these, since it is logged before its error is judged.
constexpr int LogLength = 12;

const QString StartTitle = QString::fromUtf8(reference::ProgramTitle);
const QString TitlePrefix = QString::fromUtf8(reference::TitlePrefix);
const QString Rejection = QString::fromUtf8(reference::RejectionMessage);
// Object names of the result labels, in the order in which reference::largestFirst() gives its
// counts: counts() and greedyCounts() are compared position by position.
const QStringList CountNames = {"c5000", "c1000", "c500", "c200", "c100", "c50",
                                "c20",   "c10",   "c5",   "c2",   "c1"};

// What a user might type: digits (more often than the rest), signs, both
// separators, hexadecimal marks, letters, a blank, Slovak letters, and '\n'
// standing for Enter.
const QString TypedAlphabet =
    QStringLiteral("0123456789012345678901234567890123456789+-+-.,$xXaAfFzZ "
                   "šŠčČťŤžŽýáíéúäôňľĺŕ\n");
// For pasting only, so it can hold a tab, which no action types.
const QString JunkAlphabet = QStringLiteral("0123456789+-.,$xX aAfFgG\tšČťžýäôň#*/");
const QString HexDigits = QStringLiteral("0123456789abcdefABCDEF");

// --- The rules, from the shared references ---------------------------------

// The amount a click splits, or nothing when the click is refused.
std::optional<std::int32_t> acceptedAmount(const QString& text) {
    // TooLarge is tested before the value is looked at, so an amount beyond the reader's range is
    // refused whatever value comes with it.
    const platform::IntText read = reference::readIntText(text.toStdString());
    if (read.status == platform::IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    // Both ends are accepted: 0 and MaxAmount itself.
    if (read.value < 0 || read.value > reference::MaxAmount) {
        return std::nullopt;
    }
    return read.value; // 0 for text that is no number
}

// Kept as text because the labels are compared as text, so a label with a blank or a leading zero
// would not match.
QStringList greedyCounts(std::int32_t amount) {
    QStringList counts;
    for (const std::int32_t count : reference::largestFirst(amount)) {
        counts << QString::number(count);
    }
    return counts;
}

QString steppedText(const QString& text, int step) {
    return QString::fromStdString(reference::steppedText(text.toStdString(), step));
}

// --- The field's editing state --------------------------------------------

struct EditState {
    QString text;
    int cursor = 0;
    // QLineEdit gives -1 here when nothing is selected, so selectionLength has to be tested before
    // this is used.
    int selectionStart = -1;
    int selectionLength = 0;
};

// Taken before a key is sent, because the expected text depends on the caret and selection that
// the key is about to change.
EditState stateOf(const QLineEdit& field) {
    return {field.text(), field.cursorPosition(), field.selectionStart(),
            int(field.selectionLength())};
}

// The text after `insert` replaces the selection, or goes in at the caret.
QString inserted(const EditState& state, const QString& insert) {
    // With "12345", a selection of 2 characters from position 1 and "9" to insert, this gives "1"
    // + "9" + "45", that is "1945". An empty insert just removes the selection.
    if (state.selectionLength > 0) {
        return state.text.left(state.selectionStart) + insert +
               state.text.mid(state.selectionStart + state.selectionLength);
    }
    return state.text.left(state.cursor) + insert + state.text.mid(state.cursor);
}

// Makes Enter and Tab visible in the log and keeps each entry on one line.
QString quoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\n'), QLatin1String("<Enter>"))
        .replace(QLatin1Char('\t'), QLatin1String("<Tab>"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct EditKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// Only Backspace and Delete change the text, and editKeys() counts on that: an entry that edits in
// another way needs its own rule there. The keys that move and select matter because they set up
// the caret and selection for later typing, pasting and cutting.
const std::array<EditKey, 10> EditKeys = {{
    {Qt::Key_Home, Qt::NoModifier, "Home"},
    {Qt::Key_End, Qt::NoModifier, "End"},
    {Qt::Key_Left, Qt::NoModifier, "Left"},
    {Qt::Key_Right, Qt::NoModifier, "Right"},
    {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
    {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
    {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
    {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
    {Qt::Key_Delete, Qt::NoModifier, "Delete"},
}};

// The text after Backspace or Delete, by the line edit's ordinary rules.
QString erased(const EditState& state, Qt::Key key) {
    // With a selection both keys do the same: they remove the selection and no neighbour of it.
    if (state.selectionLength > 0) {
        return inserted(state, QString());
    }
    QString text = state.text;
    // For "120" with the caret at 2, Backspace removes the "2" and leaves "10", while Delete
    // removes the "0" and leaves "12". At the start Backspace has nothing to remove, nor has
    // Delete at the end.
    if (key == Qt::Key_Backspace && state.cursor > 0) {
        text.remove(state.cursor - 1, 1);
    } else if (key == Qt::Key_Delete && state.cursor < text.size()) {
        text.remove(state.cursor, 1);
    }
    return text;
}

// The offscreen platform warns about every message box it shows; hundreds
// of those would bury a failure.
QtMessageHandler testLibHandler = nullptr;

// Drops a message by a piece of its text and hands everything else to the handler that was in
// place before, so other warnings still reach the test's output.
void dropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) {
        return;
    }
    testLibHandler(type, context, message);
}

} // namespace

// The helpers return their errors instead of using QVERIFY, because that macro only returns from
// the function it stands in: the loop would carry on after a failed check.
class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void randomActionsKeepTheWindowTrue();

private:
    // What the window should show, changed only by a click of the button.
    struct Model {
        QString title = StartTitle;
        QStringList counts = QStringList(CountNames.size(), QStringLiteral("0"));
        // Also the index of the first entry in closer_->seen() that no action has accounted for.
        // An action that expects a modal window looks from here on and then adds one.
        qsizetype modalsSeen = 0;
        // The text came about by typing and erasing alone, from the start-up
        // text or an empty field, so typing's limits hold for it.
        bool typedOnly = true;
    };

    struct Action {
        // Relative chance of being drawn: the weights in actions() add up to 74, so typing, with
        // 20, comes up in 20 of 74 draws.
        int weight;
        bool typing;                  // changes the text only as typing and erasing do
        std::function<QString()> run; // returns what went wrong, if anything
    };

    std::vector<Action> actions();
    const Action& pick(const std::vector<Action>& actions, int totalWeight);
    QString runOne(const Action& action);
    QString failure(int index, const QString& error) const;

    QString typeText();
    QString typeChar(QChar c);
    QString paste();
    QString pasteText();
    QString editKeys();
    QString cutCopyUndo();
    QString stepKeys();
    QString spinButtons();
    QString clickSplit();
    QString abortedClick();
    QString openAbout();
    QString changeFocus();
    QString clickElsewhere();

    QString expectText(const QString& what, const QString& expected) const;
    QString checkWindow() const;
    QString checkNoNewModal() const;
    QString reactivate();
    bool isTypeable(QChar c) const;
    bool isClean(const QString& text) const;
    QString randomFrom(const QString& alphabet, int length);
    QString randomDigits(int length);
    // A random number in 0 .. bound - 1.
    int below(qsizetype bound) { return int(random_.bounded(quint32(bound))); }
    // Keys go to the window and not to the field, so that Qt passes them to whatever has the
    // focus. This lets the actions check that a field without focus ignores them.
    QWindow* window() const { return form_->windowHandle(); }
    platform::SpinEdit* field() const { return form_->findChild<platform::SpinEdit*>("cislo"); }
    platform::FlatSpeedButton* splitButton() const {
        return form_->findChild<platform::FlatSpeedButton*>("Button1");
    }
    QStringList counts() const;

    quint32 seed_ = DefaultSeed;
    // Reseeded in init(). Adding, dropping or reordering a draw anywhere changes all the actions
    // that follow for the same seed.
    QRandomGenerator random_;
    ProgramForms program_;
    TForm1* form_ = nullptr;
    // Optional so that init() can create it once the program runs and cleanup() can remove it
    // before the program ends.
    std::optional<ModalCloser> closer_;
    // Read by the closer's callback while the about box is open, so openAbout() sets it before it
    // sends the key.
    bool closeAboutByButton_ = true;
    Model model_;
    QString note_; // what the running action did, for the log
    QStringList log_;
    struct Tally {
        int accepted = 0;
        int refused = 0;
        int aboutBoxes = 0;
    } tally_;
};

void TestMonkey::initTestCase() {
    // Installed here, in front of the test library's own handler.
    testLibHandler = qInstallMessageHandler(dropSizeHintWarnings);
    if (qEnvironmentVariableIsSet("KAVLO_MONKEY_SEED")) {
        bool ok = false;
        seed_ = qEnvironmentVariable("KAVLO_MONKEY_SEED").toUInt(&ok);
        // toUInt() gives 0 for text it cannot read. A failure in initTestCase() keeps the test
        // from running, so a mistyped seed does not quietly replay seed 0.
        QVERIFY2(ok, "KAVLO_MONKEY_SEED must be an unsigned 32-bit number");
    }
    qInfo("monkey seed %u", seed_);
}

void TestMonkey::init() {
    // Model, log, tally and generator start afresh together with the program; a model kept from an
    // earlier run would not match a new window.
    random_.seed(seed_);
    model_ = Model{};
    log_.clear();
    tally_ = Tally{};
    form_ = program_.start();
    // The click or key that opens a modal window returns only after the window has closed, so the
    // answer has to come from this callback. The about box is closed by its button or, when
    // closeAboutByButton_ is false, by close(); a message box gets a click on its first button.
    closer_.emplace([this](QWidget* window) {
        if (window == program_.aboutBox() && closeAboutByButton_) {
            program_.aboutBox()->findChild<platform::FlatSpeedButton*>("SpeedButton1")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(window);
                   box && !box->buttons().isEmpty()) {
            box->buttons().constFirst()->click();
        } else {
            window->close();
        }
    });
    // The first action sends keys to the window, which must be active for them to reach the field.
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

void TestMonkey::cleanup() {
    // The closer goes first because its callback asks program_ for the about box.
    closer_.reset();
    program_.end();
    form_ = nullptr;
}

void TestMonkey::randomActionsKeepTheWindowTrue() {
    const std::vector<Action> table = actions();
    int totalWeight = 0;
    for (const Action& action : table) {
        totalWeight += action.weight;
    }
    // Proves that model and window agree before any action, so that a wrong start is not blamed on
    // the first one. Its failure carries the index -1.
    const QString startUp = checkWindow();
    QVERIFY2(startUp.isEmpty(), qPrintable(failure(-1, startUp)));
    // typedOnly starts as true, which holds because this start-up text is within typing's limits.
    QCOMPARE(field()->text(), QStringLiteral("0"));
    for (int index = 0; index < ActionCount; ++index) {
        // The error is kept until the log entry is written, so the failing action and the text it
        // left behind appear in the report.
        const QString error = runOne(pick(table, totalWeight));
        log_.append(
            QStringLiteral("%1: %2 -> field %3").arg(index).arg(note_, quoted(field()->text())));
        if (log_.size() > LogLength) {
            log_.removeFirst();
        }
        // Stops at the first error: from there on the model no longer describes the window, and
        // later errors would only be echoes.
        QVERIFY2(error.isEmpty(), qPrintable(failure(index, error)));
    }
    // Shows whether the run reached both accepted and refused splits; a sequence that never did
    // would prove little.
    qInfo("%d actions: %d splits accepted, %d refused, %d about boxes", ActionCount,
          tally_.accepted, tally_.refused, tally_.aboutBoxes);
}

std::vector<TestMonkey::Action> TestMonkey::actions() {
    // The second value is false for actions that may leave text that typing could not: pasting,
    // undo and stepping. Actions that should not touch the text at all count as typing, so a
    // change they make is still held to typing's limits.
    return {
        {20, true, [this] { return typeText(); }},
        {8, false, [this] { return paste(); }},
        {10, true, [this] { return editKeys(); }},
        {3, false, [this] { return cutCopyUndo(); }},
        {6, false, [this] { return stepKeys(); }},
        {6, false, [this] { return spinButtons(); }},
        {10, true, [this] { return clickSplit(); }},
        {2, true, [this] { return abortedClick(); }},
        {3, true, [this] { return openAbout(); }},
        {4, true, [this] { return changeFocus(); }},
        {2, true, [this] { return clickElsewhere(); }},
    };
}

const TestMonkey::Action& TestMonkey::pick(const std::vector<Action>& actions, int totalWeight) {
    // With the weights of actions(), a ticket of 25 becomes 5 after typeText (20) and -3 after
    // paste (8), so paste is picked. Tickets 0 to 19 pick typeText, 20 to 27 paste.
    int ticket = below(totalWeight);
    for (const Action& action : actions) {
        ticket -= action.weight;
        if (ticket < 0) {
            return action;
        }
    }
    // Not reached while totalWeight is the sum of the weights, because the largest ticket is one
    // less than that sum.
    return actions.back();
}

// Runs one action and then checks the whole window against the model.
QString TestMonkey::runOne(const Action& action) {
    // Otherwise an error from reactivate(), which comes before the action sets its note, would be
    // logged under the previous action.
    note_.clear();
    if (QString error = reactivate(); !error.isEmpty()) {
        return error;
    }
    const QString before = field()->text();
    if (QString error = action.run(); !error.isEmpty()) {
        return error;
    }
    const QString after = field()->text();
    // A paste that leaves the text as it was does not count: the text is still one that typing
    // produced.
    if (!action.typing && after != before) {
        model_.typedOnly = false;
    }
    // Has to follow the test above, so that cutting the whole text ends with typedOnly true,
    // although the cut itself was no typing.
    if (after.isEmpty()) {
        model_.typedOnly = true; // whatever comes next is typed from nothing
    }
    // Wider than the check in typeChar(): it also covers what erasing and the actions that should
    // leave the text alone have made of it. Once text has been pasted or stepped, the check rests
    // until the field has been empty.
    if (model_.typedOnly && !isClean(after)) {
        return QStringLiteral("typed text %1 breaks typing's limits").arg(quoted(after));
    }
    // clickSplit() and openAbout() have already counted the windows they expected, so whatever is
    // left over here was opened by mistake.
    if (QString error = checkNoNewModal(); !error.isEmpty()) {
        return error;
    }
    return checkWindow();
}

QString TestMonkey::failure(int index, const QString& error) const {
    // The first arg() fills both places marked %1, so the seed stands ready to copy in the replay
    // setting.
    return QStringLiteral("seed %1 (replay with KAVLO_MONKEY_SEED=%1), action %2: %3\n"
                          "last actions:\n  %4")
        .arg(seed_)
        .arg(index)
        .arg(error, log_.join(QStringLiteral("\n  ")));
}

// --- Actions ----------------------------------------------------------------

QString TestMonkey::typeText() {
    // One to six characters. The field may be without focus, in which case each of them must leave
    // it unchanged.
    const QString text = randomFrom(TypedAlphabet, 1 + below(6));
    note_ = QStringLiteral("type %1").arg(quoted(text));
    for (const QChar c : text) {
        if (QString error = typeChar(c); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

// One keystroke, checked at once against typing's rules: an allowed
// character goes in while the text stays within the limit, anything else
// (Enter included) leaves the text alone.
QString TestMonkey::typeChar(QChar c) {
    const EditState before = stateOf(*field());
    if (c == u'\n') {
        // Drawn for Enter alone. Both Enter keys are tried because Qt gives them different key
        // codes.
        const bool keypad = below(2) == 0;
        QTest::keyClick(window(), keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        return expectText(QStringLiteral("Enter"), before.text);
    }
    // Qt's key codes for letters are those of the upper-case characters, so "a" is sent as Key_A.
    // The character itself travels as the event's text, so lower-case and Slovak letters arrive as
    // they are.
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Click, window(), key, QString(c), modifiers);
    QString expected = before.text;
    if (field()->hasFocus() && isTypeable(c)) {
        const QString typed = inserted(before, QString(c));
        // The limit applies to the result, not to the old text. Typing "5" into "1000000000" would
        // make 11 characters and is refused, but with all ten selected the result is "5" and goes
        // in.
        if (typed.size() <= TypingLimit) {
            expected = typed;
        }
    }
    return expectText(QStringLiteral("typing '%1' into %2").arg(c).arg(quoted(before.text)),
                      expected);
}

QString TestMonkey::paste() {
    const QString clip = pasteText();
    note_ = QStringLiteral("paste %1").arg(quoted(clip));
    QGuiApplication::clipboard()->setText(clip);
    // An empty clip is a case of its own: it still replaces a selection, which means that it
    // erases it, and without a selection it changes nothing.
    const EditState before = stateOf(*field());
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    // Pasted text is neither filtered nor limited.
    return expectText(QStringLiteral("pasting %1 into %2").arg(quoted(clip), quoted(before.text)),
                      field()->hasFocus() ? inserted(before, clip) : before.text);
}

// One draw per statement, so that the sequence of draws, and with it the
// replay of a seed, does not depend on the compiler's order of evaluation.
QString TestMonkey::pasteText() {
    // Values on either side of the amount limit and of the signed 32-bit range, and marks, signs
    // and a blank with no digits after them.
    static const QStringList Edges = {"0",          "1000000000",  "1000000001",  "2147483647",
                                      "2147483648", "-2147483648", "-1",          "$FFFFFFFF",
                                      "$7FFFFFFF",  "$3B9ACA00",   "0x100000000", "$",
                                      "0x",         "-",           "+",           " "};
    // The empty sign is listed twice, so half of the draws carry no sign.
    static const QStringList Signs = {"", "", "+", "-"};
    static const QStringList HexMarks = {"$", "0x", "0X"};
    // Drawn before the switch and so on every call, even for the cases that add no blanks.
    const QString blanks(below(3), QLatin1Char(' '));
    switch (below(8)) {
    case 0:
        // Up to 25 digits, far more than a 32-bit number can hold.
        return randomDigits(1 + below(25));
    case 1: {
        const QString sign = Signs[below(Signs.size())];
        return sign + randomDigits(1 + below(12));
    }
    case 2: {
        const QString mark = HexMarks[below(HexMarks.size())];
        // One to ten digits; more than eight can go past 32 bits.
        return mark + randomFrom(HexDigits, 1 + below(10));
    }
    case 3: {
        // The + 1 brings MaxAmount itself into the draw, as bounded() leaves out its upper end.
        const QString amount = QString::number(random_.bounded(quint32(reference::MaxAmount) + 1));
        return blanks + amount + (below(4) == 0 ? QStringLiteral(" ") : QString());
    }
    case 4:
        // The length may be 0, in which case this is an empty paste too.
        return randomFrom(JunkAlphabet, below(16));
    case 5:
        return QString();
    case 6:
        return blanks + Edges[below(Edges.size())];
    default:
        return QString::number(below(10000));
    }
}

QString TestMonkey::editKeys() {
    const int count = 1 + below(4);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const EditKey& key = EditKeys[below(EditKeys.size())];
        names << QLatin1String(key.name);
        // Set anew for each key, so that after a failure the last name in the note is the key that
        // caused it.
        note_ = QStringLiteral("keys %1").arg(names.join(u' '));
        // Read again for each key, since the key before may have moved the caret, changed the
        // selection or erased something.
        const EditState before = stateOf(*field());
        QTest::keyClick(window(), key.key, key.modifiers);
        const bool erases = key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete;
        const bool edits = erases && key.modifiers == Qt::NoModifier && field()->hasFocus();
        const QString expected = edits ? erased(before, key.key) : before.text;
        if (QString error = expectText(QLatin1String(key.name), expected); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

QString TestMonkey::cutCopyUndo() {
    const EditState before = stateOf(*field());
    const bool focused = field()->hasFocus();
    const QString selected = field()->selectedText();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text that replaces whatever an earlier paste or cut left there. Without it, a Ctrl+X
    // that does nothing could pass because the clipboard already held the selected text.
    clipboard->setText(QStringLiteral("clipboard before"));
    switch (below(3)) {
    case 0: {
        note_ = QStringLiteral("Ctrl+X");
        QTest::keyClick(window(), Qt::Key_X, Qt::ControlModifier);
        // Without focus or without a selection there is nothing to cut, and the text must stay as
        // it was.
        const bool cuts = focused && !selected.isEmpty();
        if (cuts && clipboard->text() != selected) {
            return QStringLiteral("Ctrl+X put %1 on the clipboard, not %2")
                .arg(quoted(clipboard->text()), quoted(selected));
        }
        return expectText(note_, cuts ? inserted(before, QString()) : before.text);
    }
    case 1: {
        note_ = QStringLiteral("Ctrl+C");
        QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
        if (focused && !selected.isEmpty() && clipboard->text() != selected) {
            return QStringLiteral("Ctrl+C put %1 on the clipboard, not %2")
                .arg(quoted(clipboard->text()), quoted(selected));
        }
        return expectText(note_, before.text);
    }
    default:
        // Undo may bring back pasted text; the checks after every action
        // still apply.
        note_ = QStringLiteral("Ctrl+Z");
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        return {};
    }
}

QString TestMonkey::stepKeys() {
    const int count = 1 + below(3);
    const bool up = below(2) == 0;
    const Qt::KeyboardModifiers modifiers = below(4) == 0 ? Qt::KeypadModifier : Qt::NoModifier;
    note_ = QStringLiteral("%1 x%2").arg(up ? "Up" : "Down").arg(count);
    for (int i = 0; i < count; ++i) {
        // Each step is judged from the text the one before it left, so the first wrong step is the
        // one reported.
        const QString before = field()->text();
        QTest::keyClick(window(), up ? Qt::Key_Up : Qt::Key_Down, modifiers);
        // With the focus elsewhere the arrow keys must not reach the field.
        const QString expected = field()->hasFocus() ? steppedText(before, up ? 1 : -1) : before;
        if (QString error = expectText(note_, expected); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

QString TestMonkey::spinButtons() {
    const int count = 1 + below(3);
    const bool up = below(2) == 0;
    const QString name = up ? QStringLiteral("upButton") : QStringLiteral("downButton");
    auto* button = field()->findChild<QToolButton*>(name);
    if (button == nullptr) {
        return QStringLiteral("the field has no %1").arg(name);
    }
    note_ = QStringLiteral("%1 pressed x%2").arg(name).arg(count);
    for (int i = 0; i < count; ++i) {
        const QString before = field()->text();
        // Released at once, so auto-repeat never starts.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Unlike the arrow keys, the buttons must step the value even when the field has no focus.
        if (QString error = expectText(note_, steppedText(before, up ? 1 : -1)); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

QString TestMonkey::clickSplit() {
    // Text and expected amount are taken before the click, so the expectation cannot be influenced
    // by what the click does.
    const QString text = field()->text();
    const std::optional<std::int32_t> amount = acceptedAmount(text);
    note_ = QStringLiteral("click Button1 on %1 (%2)")
                .arg(quoted(text), amount ? QString::number(*amount) : QStringLiteral("refused"));
    QTest::mouseClick(splitButton(), Qt::LeftButton);
    // Only the modal windows that this click opened.
    const QList<ModalCloser::Seen> seen = closer_->seen().mid(model_.modalsSeen);
    // An accepted click should open no window. That is not tested here: modalsSeen stays as it is,
    // and checkNoNewModal() reports any window that did appear.
    if (amount) {
        model_.title = TitlePrefix + QString::number(*amount);
        model_.counts = greedyCounts(*amount);
        ++tally_.accepted;
    } else {
        // Title and counts of the model stay untouched on a refusal, so the window must go on
        // showing the last accepted split.
        if (seen.size() != 1) {
            return QStringLiteral("a refused click showed %1 modal windows, not one")
                .arg(seen.size());
        }
        if (seen[0].title != StartTitle || seen[0].text != Rejection ||
            seen[0].buttons.size() != 1) {
            return QStringLiteral("the refusal showed %1 / %2 with %3 buttons")
                .arg(quoted(seen[0].title), quoted(seen[0].text),
                     QString::number(seen[0].buttons.size()));
        }
        model_.modalsSeen += 1;
        ++tally_.refused;
    }
    if (splitButton()->hasFocus()) {
        return QStringLiteral("Button1 took the focus");
    }
    // The program never writes the field.
    return expectText(note_, text);
}

// The release point is relative to the button and lies outside it. The model is not changed, so
// the checks in runOne() notice a split or a refusal that happens all the same.
QString TestMonkey::abortedClick() {
    note_ = QStringLiteral("press Button1, release outside");
    QTest::mousePress(splitButton(), Qt::LeftButton);
    QTest::mouseRelease(splitButton(), Qt::LeftButton, {}, QPoint(-20, -20));
    return {};
}

// The box must open whether or not the field has the focus, although Ctrl+A in a line edit usually
// selects all. The window is compared with program_.aboutBox() itself, so another window with the
// same title would not pass.
QString TestMonkey::openAbout() {
    closeAboutByButton_ = below(2) == 0;
    note_ = QStringLiteral("Ctrl+A, about box closed by %1")
                .arg(closeAboutByButton_ ? "O.K." : "its close button");
    const QString text = field()->text();
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    const QList<ModalCloser::Seen> seen = closer_->seen().mid(model_.modalsSeen);
    if (seen.size() != 1 || seen[0].window != program_.aboutBox() || seen[0].title != "About") {
        return QStringLiteral("Ctrl+A showed %1 modal windows, not the about box once")
            .arg(seen.size());
    }
    model_.modalsSeen += 1;
    ++tally_.aboutBoxes;
    // Closing has to hide the box by either way of closing it.
    if (program_.aboutBox()->isVisible()) {
        return QStringLiteral("the about box is still shown");
    }
    return expectText(note_, text);
}

QString TestMonkey::changeFocus() {
    platform::SpinEdit* amount = field();
    switch (below(3)) {
    case 0:
        note_ = QStringLiteral("focus away");
        amount->clearFocus();
        return amount->hasFocus() ? QStringLiteral("the field kept the focus") : QString();
    case 1: {
        // From the keyboard: Tab from a window with no focus.
        note_ = QStringLiteral("focus away, Tab");
        amount->clearFocus();
        QTest::keyClick(window(), Qt::Key_Tab);
        if (!amount->hasFocus()) {
            return QStringLiteral("Tab did not focus the field");
        }
        // An empty field passes as well: both texts are then empty.
        if (amount->selectedText() != amount->text()) {
            return QStringLiteral("focus from the keyboard selected %1 of %2")
                .arg(quoted(amount->selectedText()), quoted(amount->text()));
        }
        return {};
    }
    default: {
        // The click lands between x = 2 and width - 19, clear of the right end of the field. The
        // field must be wider than 20 pixels, since below() turns its bound into an unsigned
        // number.
        const int textWidth = amount->width() - 20;
        const QPoint at(2 + below(textWidth), amount->height() / 2);
        note_ = QStringLiteral("click into the field at x %1").arg(at.x());
        QTest::mouseClick(amount, Qt::LeftButton, {}, at);
        if (!amount->hasFocus()) {
            return QStringLiteral("a click did not focus the field");
        }
        // A selection left from an earlier action, such as the Tab above, must be gone after a
        // single click.
        if (amount->hasSelectedText()) {
            return QStringLiteral("a click left %1 selected").arg(quoted(amount->selectedText()));
        }
        return {};
    }
    }
}

QString TestMonkey::clickElsewhere() {
    const QString name = CountNames[below(CountNames.size())];
    auto* label = form_->findChild<QLabel*>(name);
    note_ = QStringLiteral("click on %1").arg(name);
    // Compared with the state before, because an earlier action may have taken the focus away; the
    // click must neither take it nor give it back.
    const bool focused = field()->hasFocus();
    QTest::mouseClick(label, Qt::LeftButton);
    if (field()->hasFocus() != focused) {
        return QStringLiteral("a click on a label moved the focus");
    }
    return {};
}

// --- Checks -------------------------------------------------------------------

QString TestMonkey::expectText(const QString& what, const QString& expected) const {
    const QString actual = field()->text();
    if (actual == expected) {
        return {};
    }
    return QStringLiteral("after %1 the field holds %2, expected %3")
        .arg(what, quoted(actual), quoted(expected));
}

QString TestMonkey::checkWindow() const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        return QStringLiteral("a modal window %1 is left open").arg(quoted(modal->windowTitle()));
    }
    if (form_->windowTitle() != model_.title) {
        return QStringLiteral("title %1, expected %2")
            .arg(quoted(form_->windowTitle()), quoted(model_.title));
    }
    if (const QStringList shown = counts(); shown != model_.counts) {
        return QStringLiteral("counts %1, expected %2")
            .arg(shown.join(u' '), model_.counts.join(u' '));
    }
    return {};
}

QString TestMonkey::checkNoNewModal() const {
    // Both numbers start from zero in init(), where closer and model are made anew, so a
    // difference means a window that no action expected. Only the last one is described.
    const qsizetype seen = closer_->seen().size();
    if (seen == model_.modalsSeen) {
        return {};
    }
    const ModalCloser::Seen& last = closer_->seen().constLast();
    return QStringLiteral("an unexpected modal window %1 / %2 was shown")
        .arg(quoted(last.title), quoted(last.text));
}

// The offscreen platform has no window manager to hand activation back when
// a modal window closes, and a closed dialog's window may still be the focus
// window until the events its closing posted have been handled.
QString TestMonkey::reactivate() {
    // Pending events are handled first, so that the question is asked after a closing dialog has
    // finished. Widget and window must both agree, because keys are sent to the window but handled
    // by the widget with the focus.
    const auto active = [this] {
        QCoreApplication::processEvents();
        return form_->isActiveWindow() && QGuiApplication::focusWindow() == form_->windowHandle();
    };
    if (active()) {
        return {};
    }
    form_->activateWindow();
    // Asks again and again until the window is active or the wait runs out, since activation may
    // arrive later than the request.
    if (!QTest::qWaitFor(active)) {
        return QStringLiteral("the main window did not become active again");
    }
    return {};
}

QStringList TestMonkey::counts() const {
    QStringList texts;
    for (const QString& name : CountNames) {
        texts << form_->findChild<QLabel*>(name)->text();
    }
    return texts;
}

bool TestMonkey::isTypeable(QChar c) const {
    // The decimal point is that of the field's own locale, so of "." and "," only the one in use
    // there may be typed.
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           QString(c) == field()->locale().decimalPoint();
}

// Empty text is clean.
bool TestMonkey::isClean(const QString& text) const {
    if (text.size() > TypingLimit) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [this](QChar c) { return isTypeable(c); });
}

QString TestMonkey::randomFrom(const QString& alphabet, int length) {
    QString text;
    for (int i = 0; i < length; ++i) {
        // Each place in the alphabet is equally likely, so a character that is listed several
        // times comes up more often.
        text += alphabet.at(below(alphabet.size()));
    }
    return text;
}

QString TestMonkey::randomDigits(int length) {
    return randomFrom(QStringLiteral("0123456789"), length);
}

// This macro creates no application object, and neither does the class itself, so initTestCase()
// must not count on one.
QTEST_APPLESS_MAIN(TestMonkey)

#include "tst_monkey.moc"
