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

// One weighted action at a time is drawn from a table, run on the started program and followed by
// a comparison with the model. `runOne` keeps the order: activate the main window, run the action,
// update how the text came about, look for unexpected modal windows, compare title and counts.
// Actions and checks report through a string: empty means success, and the first non-empty one
// ends the test. Expected field text is worked out from the state before a key or click, while
// title and counts stay in the model until the next accepted split. Modal windows are answered by
// a callback installed in `init`.
constexpr quint32 DefaultSeed = 20240917;
constexpr int ActionCount = 2000;
// Holds for typed text only: pasting may go past it, which is why the model tracks whether the
// text was typed.
constexpr int TypingLimit = 10;
// How many of the latest actions a failure lists; older entries are dropped from the front of the
// log.
constexpr int LogLength = 12;

const QString StartTitle = QString::fromUtf8(reference::ProgramTitle);
const QString TitlePrefix = QString::fromUtf8(reference::TitlePrefix);
const QString Rejection = QString::fromUtf8(reference::RejectionMessage);
// The order matters: shown and expected counts are compared by position, so it has to match the
// order in which `reference::LargestFirst` returns its counts.
const QStringList CountNames = {"c5000", "c1000", "c500", "c200", "c100", "c50",
                                "c20",   "c10",   "c5",   "c2",   "c1"};

// What a user might type: digits (more often than the rest), signs, both
// separators, hexadecimal marks, letters, a blank, Slovak letters, and '\n'
// standing for Enter.
const QString TypedAlphabet =
    QStringLiteral("0123456789012345678901234567890123456789+-+-.,$xXaAfFzZ "
                   "šŠčČťŤžŽýáíéúäôňľĺŕ\n");
const QString JunkAlphabet = QStringLiteral("0123456789+-.,$xX aAfFgG\tšČťžýäôň#*/");
const QString HexDigits = QStringLiteral("0123456789abcdefABCDEF");

// --- The rules, from the shared references ---------------------------------

// The amount a click splits, or nothing when the click is refused.
std::optional<std::int32_t> AcceptedAmount(const QString& text) {
    const platform::IntText read = reference::ReadIntText(text.toStdString());
    // Checked before the range, so that a number too large to be read is refused whatever `Value`
    // holds.
    if (read.Status == platform::IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    // Both ends are allowed: 0 and `MaxAmount` are split, -1 and `MaxAmount` + 1 are refused.
    if (read.Value < 0 || read.Value > reference::MaxAmount) {
        return std::nullopt;
    }
    return read.Value; // 0 for text that is no number
}

// Turned into strings because they are compared with the texts of the labels, not with numbers.
QStringList GreedyCounts(std::int32_t amount) {
    QStringList counts;
    for (const std::int32_t count : reference::LargestFirst(amount)) {
        counts << QString::number(count);
    }
    return counts;
}

QString SteppedText(const QString& text, int step) {
    return QString::fromStdString(reference::SteppedText(text.toStdString(), step));
}

// --- The field's editing state --------------------------------------------

struct EditState {
    QString Text;
    int Cursor = 0;
    // Qt reports -1 when nothing is selected, so the length is tested before this is used as an
    // index.
    int SelectionStart = -1;
    int SelectionLength = 0;
};

EditState StateOf(const QLineEdit& field) {
    return {field.text(), field.cursorPosition(), field.selectionStart(),
            int(field.selectionLength())};
}

// The text after `insert` replaces the selection, or goes in at the caret.
QString Inserted(const EditState& state, const QString& insert) {
    // With "1234", a selection of two characters from position 1 and "9" to insert, the result is
    // "1" + "9" + "4" = "194". Without a selection and with the caret at 2 it is "12934". The
    // selection goes first because the caret is then just one of its ends and must not decide the
    // place.
    if (state.SelectionLength > 0) {
        return state.Text.left(state.SelectionStart) + insert +
               state.Text.mid(state.SelectionStart + state.SelectionLength);
    }
    return state.Text.left(state.Cursor) + insert + state.Text.mid(state.Cursor);
}

// Keeps a log entry on one line and makes the invisible keys readable; a typed '\n' appears as
// <Enter>.
QString Quoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\n'), QLatin1String("<Enter>"))
        .replace(QLatin1Char('\t'), QLatin1String("<Tab>"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct EditKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Name;
};

// Shift with a movement key builds the selections that later typing, pasting, erasing and cutting
// replace or remove. No entry has both Shift and an erasing key.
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
QString Erased(const EditState& state, Qt::Key key) {
    if (state.SelectionLength > 0) {
        return Inserted(state, QString());
    }
    QString text = state.Text;
    if (key == Qt::Key_Backspace && state.Cursor > 0) {
        text.remove(state.Cursor - 1, 1);
    } else if (key == Qt::Key_Delete && state.Cursor < text.size()) {
        text.remove(state.Cursor, 1);
    }
    return text;
}

// The offscreen platform warns about every message box it shows; hundreds
// of those would bury a failure.
QtMessageHandler testLibHandler = nullptr;

void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) {
        return;
    }
    testLibHandler(type, context, message);
}

} // namespace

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
        QString Title = StartTitle;
        QStringList Counts = QStringList(CountNames.size(), QStringLiteral("0"));
        // How many entries of `closer->seen()` have been accounted for. Entries from this index on
        // are new, and an action that expects a dialog must raise it, or `checkNoNewModal` fails.
        qsizetype ModalsSeen = 0;
        // The text came about by typing and erasing alone, from the start-up
        // text or an empty field, so typing's limits hold for it.
        bool TypedOnly = true;
    };

    struct Action {
        // Share of the draws relative to the sum of all weights, not a percentage.
        int Weight;
        bool Typing;                  // changes the text only as typing and erasing do
        std::function<QString()> Run; // returns what went wrong, if anything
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
    int below(qsizetype bound) { return int(random.bounded(quint32(bound))); }
    QWindow* window() const { return form->windowHandle(); }
    platform::SpinEdit* field() const { return form->findChild<platform::SpinEdit*>("cislo"); }
    platform::FlatSpeedButton* splitButton() const {
        return form->findChild<platform::FlatSpeedButton*>("Button1");
    }
    QStringList counts() const;

    quint32 seed = DefaultSeed;
    // All random choices come from this one generator. An added, removed or reordered draw shifts
    // everything after it, so a seed noted earlier would then replay a different sequence.
    QRandomGenerator random;
    ProgramForms program;
    TForm1* form = nullptr;
    // Optional so that its lifetime can be set by hand: created after the program has started,
    // destroyed before the program ends.
    std::optional<ModalCloser> closer;
    // Read by the closer's callback while the about box is up, so `openAbout` sets it before
    // sending the key.
    bool closeAboutByButton = true;
    Model model;
    QString note; // what the running action did, for the log
    QStringList log;
    // Only for the summary line at the end; no check depends on it.
    struct Tally {
        int Accepted = 0;
        int Refused = 0;
        int AboutBoxes = 0;
    } tally;
};

void TestMonkey::initTestCase() {
    // Installed here, in front of the test library's own handler.
    testLibHandler = qInstallMessageHandler(DropSizeHintWarnings);
    if (qEnvironmentVariableIsSet("KAVLO_MONKEY_SEED")) {
        // `toUInt` rejects a sign of minus, letters and values beyond 32 bits. A failure here
        // keeps the test from running with a seed nobody asked for.
        bool ok = false;
        seed = qEnvironmentVariable("KAVLO_MONKEY_SEED").toUInt(&ok);
        QVERIFY2(ok, "KAVLO_MONKEY_SEED must be an unsigned 32-bit number");
    }
    qInfo("monkey seed %u", seed);
}

// Generator, model, log and tally go back to their starting state together with a newly started
// program, so the model matches the window before the first action.
void TestMonkey::init() {
    random.seed(seed);
    model = Model{};
    log.clear();
    tally = Tally{};
    form = program.start();
    // Answers a modal window while the key or click that opened it is still being handled. The
    // about box is closed by its own button or, when `closeAboutByButton` is false, through
    // `close()` in the last branch. A message box gets a click on its first button; the test for
    // an empty list comes first because `constFirst` needs an element.
    closer.emplace([this](QWidget* window) {
        if (window == program.aboutBox() && closeAboutByButton) {
            program.aboutBox()->findChild<platform::FlatSpeedButton*>("SpeedButton1")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(window);
                   box && !box->buttons().isEmpty()) {
            box->buttons().constFirst()->click();
        } else {
            window->close();
        }
    });
    // Keys are sent to the window and reach the field only through the focus, so nothing starts
    // before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// The closer goes first because its callback refers to `program`, whose windows must not be looked
// up after `end`.
void TestMonkey::cleanup() {
    closer.reset();
    program.end();
    form = nullptr;
}

void TestMonkey::randomActionsKeepTheWindowTrue() {
    const std::vector<Action> table = actions();
    int totalWeight = 0;
    for (const Action& action : table) {
        totalWeight += action.Weight;
    }
    // The start-up state is checked before any action, so a wrong initial title or count is
    // reported as action -1 and not blamed on the first random step.
    const QString startUp = checkWindow();
    QVERIFY2(startUp.isEmpty(), qPrintable(failure(-1, startUp)));
    QCOMPARE(field()->text(), QStringLiteral("0"));
    for (int index = 0; index < ActionCount; ++index) {
        const QString error = runOne(pick(table, totalWeight));
        // Logged before the check, so the failing action itself is the last entry of the list,
        // together with the text it left in the field.
        log.append(
            QStringLiteral("%1: %2 -> field %3").arg(index).arg(note, Quoted(field()->text())));
        if (log.size() > LogLength) {
            log.removeFirst();
        }
        QVERIFY2(error.isEmpty(), qPrintable(failure(index, error)));
    }
    qInfo("%d actions: %d splits accepted, %d refused, %d about boxes", ActionCount, tally.Accepted,
          tally.Refused, tally.AboutBoxes);
}

// The weights add up to 74, so typing takes 20 of 74 draws, a little over a quarter. The flag is
// false for pasting, cut/copy/undo and stepping, as these may leave text that typing could not
// produce. Actions meant to leave the text alone carry true, so a stray change made by them is
// still held to typing's limits.
std::vector<TestMonkey::Action> TestMonkey::actions() {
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

// The ticket is used up by one weight after another until it turns negative. With weights 20, 8,
// 10 a ticket of 19 picks the first entry; 25 leaves 5 after the first and -3 after the second, so
// the second is taken. `totalWeight` must be the sum of the table's weights, or the shares shift.
const TestMonkey::Action& TestMonkey::pick(const std::vector<Action>& actions, int totalWeight) {
    int ticket = below(totalWeight);
    for (const Action& action : actions) {
        ticket -= action.Weight;
        if (ticket < 0) {
            return action;
        }
    }
    return actions.back();
}

// Runs one action and then checks the whole window against the model.
QString TestMonkey::runOne(const Action& action) {
    note.clear();
    // Done before the text is read, because an earlier dialog may have left the focus window
    // elsewhere and the action's keys depend on it.
    if (QString error = reactivate(); !error.isEmpty()) {
        return error;
    }
    const QString before = field()->text();
    if (QString error = action.Run(); !error.isEmpty()) {
        return error;
    }
    const QString after = field()->text();
    // Only a real change counts: a Ctrl+C, or a step that leaves the text as it was, keeps the
    // typing limits in force.
    if (!action.Typing && after != before) {
        model.TypedOnly = false;
    }
    // Comes after the flag was cleared, so cutting or undoing down to an empty field turns the
    // limits on again at once. A pasted "abc" switches them off, and they stay off until the field
    // has been empty.
    if (after.isEmpty()) {
        model.TypedOnly = true; // whatever comes next is typed from nothing
    }
    if (model.TypedOnly && !isClean(after)) {
        return QStringLiteral("typed text %1 breaks typing's limits").arg(Quoted(after));
    }
    // A dialog that was shown and already closed leaves no trace in the window, so it has to be
    // found through the closer's list.
    if (QString error = checkNoNewModal(); !error.isEmpty()) {
        return error;
    }
    return checkWindow();
}

// The seed fills both places marked %1. Error and log are passed in a single `arg` call, so a
// percent sign followed by a digit inside them would not be taken for a placeholder.
QString TestMonkey::failure(int index, const QString& error) const {
    return QStringLiteral("seed %1 (replay with KAVLO_MONKEY_SEED=%1), action %2: %3\n"
                          "last actions:\n  %4")
        .arg(seed)
        .arg(index)
        .arg(error, log.join(QStringLiteral("\n  ")));
}

// --- Actions ----------------------------------------------------------------

QString TestMonkey::typeText() {
    const QString text = randomFrom(TypedAlphabet, 1 + below(6));
    note = QStringLiteral("type %1").arg(Quoted(text));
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
    const EditState before = StateOf(*field());
    // Both Enter keys are tried, the main one and the one on the keypad. Neither may add a
    // character or change the text.
    if (c == u'\n') {
        const bool keypad = below(2) == 0;
        QTest::keyClick(window(), keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        return expectText(QStringLiteral("Enter"), before.Text);
    }
    // Qt's key codes for digits and basic Latin letters equal the upper-case character, hence
    // `toUpper`; the case is carried by the event's text and the Shift modifier.
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    // The text is given explicitly, because `keyClick` takes a key or a plain `char` and could not
    // carry a letter such as 'š'.
    QTest::sendKeyEvent(QTest::Click, window(), key, QString(c), modifiers);
    QString expected = before.Text;
    if (field()->hasFocus() && isTypeable(c)) {
        // The limit applies to the result, not to the old length. In a field of ten characters a
        // digit at the caret would make eleven and is refused, but over a selected character it
        // leaves ten and goes in.
        const QString typed = Inserted(before, QString(c));
        if (typed.size() <= TypingLimit) {
            expected = typed;
        }
    }
    return expectText(QStringLiteral("typing '%1' into %2").arg(c).arg(Quoted(before.Text)),
                      expected);
}

// The expected text follows from the clipboard and the state before the key. Without the focus
// nothing changes; an empty clip over a selection is expected to delete the selected part.
QString TestMonkey::paste() {
    const QString clip = pasteText();
    note = QStringLiteral("paste %1").arg(Quoted(clip));
    QGuiApplication::clipboard()->setText(clip);
    const EditState before = StateOf(*field());
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    // Pasted text is neither filtered nor limited.
    return expectText(QStringLiteral("pasting %1 into %2").arg(Quoted(clip), Quoted(before.Text)),
                      field()->hasFocus() ? Inserted(before, clip) : before.Text);
}

// One draw per statement, so that the sequence of draws, and with it the
// replay of a seed, does not depend on the compiler's order of evaluation.
QString TestMonkey::pasteText() {
    // Values around the limits: the largest amount and one above it, the ends of the signed 32-bit
    // range and one beyond, and the same in hexadecimal, where $3B9ACA00 is 1000000000. The rest
    // are marks, signs and a blank with no digits behind them.
    static const QStringList Edges = {"0",          "1000000000",  "1000000001",  "2147483647",
                                      "2147483648", "-2147483648", "-1",          "$FFFFFFFF",
                                      "$7FFFFFFF",  "$3B9ACA00",   "0x100000000", "$",
                                      "0x",         "-",           "+",           " "};
    // The empty entry stands twice so that half of these numbers have no sign.
    static const QStringList Signs = {"", "", "+", "-"};
    static const QStringList HexMarks = {"$", "0x", "0X"};
    // Drawn before the switch even for cases that don't use it. Moving it into them would change
    // the sequence of draws.
    const QString blanks(below(3), QLatin1Char(' '));
    switch (below(8)) {
    case 0:
        // Up to 25 digits, far more than a 32-bit number holds, so that over-long input is pasted
        // too.
        return randomDigits(1 + below(25));
    case 1: {
        const QString sign = Signs[below(Signs.size())];
        return sign + randomDigits(1 + below(12));
    }
    case 2: {
        const QString mark = HexMarks[below(HexMarks.size())];
        return mark + randomFrom(HexDigits, 1 + below(10));
    }
    case 3: {
        // `bounded` excludes its upper end, so the + 1 lets `MaxAmount` itself come up.
        const QString amount = QString::number(random.bounded(quint32(reference::MaxAmount) + 1));
        return blanks + amount + (below(4) == 0 ? QStringLiteral(" ") : QString());
    }
    case 4:
        // The length is 0 to 15, so this case can also give an empty string.
        return randomFrom(JunkAlphabet, below(16));
    case 5:
        return QString();
    case 6:
        return blanks + Edges[below(Edges.size())];
    default:
        return QString::number(below(10000));
    }
}

// Presses one to four keys and checks after each, so a wrong step is caught before the next key
// hides it. The note grows before each press and thus ends with the key that failed.
QString TestMonkey::editKeys() {
    const int count = 1 + below(4);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const EditKey& key = EditKeys[below(EditKeys.size())];
        names << QLatin1String(key.Name);
        note = QStringLiteral("keys %1").arg(names.join(u' '));
        const EditState before = StateOf(*field());
        QTest::keyClick(window(), key.Key, key.Modifiers);
        // Home, End and the arrows, with or without Shift, may move the caret or the selection but
        // must leave the text as it was.
        const bool erases = key.Key == Qt::Key_Backspace || key.Key == Qt::Key_Delete;
        const bool edits = erases && key.Modifiers == Qt::NoModifier && field()->hasFocus();
        const QString expected = edits ? Erased(before, key.Key) : before.Text;
        if (QString error = expectText(QLatin1String(key.Name), expected); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

QString TestMonkey::cutCopyUndo() {
    const EditState before = StateOf(*field());
    const bool focused = field()->hasFocus();
    const QString selected = field()->selectedText();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Known text goes onto the clipboard first. Otherwise a copy that did nothing could pass
    // because an earlier paste had left the same characters there.
    clipboard->setText(QStringLiteral("clipboard before"));
    switch (below(3)) {
    case 0: {
        note = QStringLiteral("Ctrl+X");
        QTest::keyClick(window(), Qt::Key_X, Qt::ControlModifier);
        // Without focus or without a selection Ctrl+X must leave the text alone; the clipboard is
        // then not checked.
        const bool cuts = focused && !selected.isEmpty();
        if (cuts && clipboard->text() != selected) {
            return QStringLiteral("Ctrl+X put %1 on the clipboard, not %2")
                .arg(Quoted(clipboard->text()), Quoted(selected));
        }
        return expectText(note, cuts ? Inserted(before, QString()) : before.Text);
    }
    case 1: {
        note = QStringLiteral("Ctrl+C");
        QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
        if (focused && !selected.isEmpty() && clipboard->text() != selected) {
            return QStringLiteral("Ctrl+C put %1 on the clipboard, not %2")
                .arg(Quoted(clipboard->text()), Quoted(selected));
        }
        return expectText(note, before.Text);
    }
    default:
        // Undo may bring back pasted text; the checks after every action
        // still apply.
        note = QStringLiteral("Ctrl+Z");
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        return {};
    }
}

// Each expected text is computed from the text just before that press, so a run of steps checks
// every intermediate value. Some runs add the keypad modifier, since the arrows there must step in
// the same way. Without the focus the keys must change nothing.
QString TestMonkey::stepKeys() {
    const int count = 1 + below(3);
    const bool up = below(2) == 0;
    const Qt::KeyboardModifiers modifiers = below(4) == 0 ? Qt::KeypadModifier : Qt::NoModifier;
    note = QStringLiteral("%1 x%2").arg(up ? "Up" : "Down").arg(count);
    for (int i = 0; i < count; ++i) {
        const QString before = field()->text();
        QTest::keyClick(window(), up ? Qt::Key_Up : Qt::Key_Down, modifiers);
        const QString expected = field()->hasFocus() ? SteppedText(before, up ? 1 : -1) : before;
        if (QString error = expectText(note, expected); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

// Works like `stepKeys`, but the mouse goes straight to the button inside the field, so the step
// is expected whether or not the field has the focus.
QString TestMonkey::spinButtons() {
    const int count = 1 + below(3);
    const bool up = below(2) == 0;
    const QString name = up ? QStringLiteral("upButton") : QStringLiteral("downButton");
    auto* button = field()->findChild<QToolButton*>(name);
    if (button == nullptr) {
        return QStringLiteral("the field has no %1").arg(name);
    }
    note = QStringLiteral("%1 pressed x%2").arg(name).arg(count);
    for (int i = 0; i < count; ++i) {
        const QString before = field()->text();
        // Released at once, so auto-repeat never starts.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        if (QString error = expectText(note, SteppedText(before, up ? 1 : -1)); !error.isEmpty()) {
            return error;
        }
    }
    return {};
}

QString TestMonkey::clickSplit() {
    const QString text = field()->text();
    // Decided from the text before the click, so the prediction does not depend on anything the
    // program does with it.
    const std::optional<std::int32_t> amount = AcceptedAmount(text);
    note = QStringLiteral("click Button1 on %1 (%2)")
               .arg(Quoted(text), amount ? QString::number(*amount) : QStringLiteral("refused"));
    QTest::mouseClick(splitButton(), Qt::LeftButton);
    // Only the dialogs since the last counted one: with `ModalsSeen` at 3 and four entries in the
    // list, `seen` holds one.
    const QList<ModalCloser::Seen> seen = closer->seen().mid(model.ModalsSeen);
    // An accepted split must show no dialog. That is not tested here: `ModalsSeen` stays as it is,
    // so `checkNoNewModal` reports one if it appears.
    if (amount) {
        model.Title = TitlePrefix + QString::number(*amount);
        model.Counts = GreedyCounts(*amount);
        ++tally.Accepted;
    } else {
        // Title and counts of the model stay untouched, so the later window check requires that a
        // refused click leaves the previous result standing. The size is tested first because the
        // next lines read `seen[0]`.
        if (seen.size() != 1) {
            return QStringLiteral("a refused click showed %1 modal windows, not one")
                .arg(seen.size());
        }
        if (seen[0].Title != StartTitle || seen[0].Text != Rejection ||
            seen[0].Buttons.size() != 1) {
            return QStringLiteral("the refusal showed %1 / %2 with %3 buttons")
                .arg(Quoted(seen[0].Title), Quoted(seen[0].Text),
                     QString::number(seen[0].Buttons.size()));
        }
        model.ModalsSeen += 1;
        ++tally.Refused;
    }
    if (splitButton()->hasFocus()) {
        return QStringLiteral("Button1 took the focus");
    }
    // The program never writes the field.
    return expectText(note, text);
}

// The release lies 20 pixels above and to the left of the button's corner. The model is not
// changed, so the check in `runOne` still expects the old title and counts.
QString TestMonkey::abortedClick() {
    note = QStringLiteral("press Button1, release outside");
    QTest::mousePress(splitButton(), Qt::LeftButton);
    QTest::mouseRelease(splitButton(), Qt::LeftButton, {}, QPoint(-20, -20));
    return {};
}

QString TestMonkey::openAbout() {
    closeAboutByButton = below(2) == 0;
    note = QStringLiteral("Ctrl+A, about box closed by %1")
               .arg(closeAboutByButton ? "O.K." : "its close button");
    const QString text = field()->text();
    // In a line edit Ctrl+A would normally select the text; here it must open the about box even
    // while the field has the focus.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    const QList<ModalCloser::Seen> seen = closer->seen().mid(model.ModalsSeen);
    if (seen.size() != 1 || seen[0].Window != program.aboutBox() || seen[0].Title != "About") {
        return QStringLiteral("Ctrl+A showed %1 modal windows, not the about box once")
            .arg(seen.size());
    }
    model.ModalsSeen += 1;
    ++tally.AboutBoxes;
    // The box is expected to be hidden again by the time the key has been handled, whichever way
    // it was closed.
    if (program.aboutBox()->isVisible()) {
        return QStringLiteral("the about box is still shown");
    }
    return expectText(note, text);
}

QString TestMonkey::changeFocus() {
    platform::SpinEdit* amount = field();
    switch (below(3)) {
    case 0:
        note = QStringLiteral("focus away");
        amount->clearFocus();
        return amount->hasFocus() ? QStringLiteral("the field kept the focus") : QString();
    case 1: {
        // From the keyboard: Tab from a window with no focus.
        note = QStringLiteral("focus away, Tab");
        // The focus is removed first so that Tab has to bring it into the field from nowhere; the
        // whole text must then be selected, as the next check demands.
        amount->clearFocus();
        QTest::keyClick(window(), Qt::Key_Tab);
        if (!amount->hasFocus()) {
            return QStringLiteral("Tab did not focus the field");
        }
        if (amount->selectedText() != amount->text()) {
            return QStringLiteral("focus from the keyboard selected %1 of %2")
                .arg(Quoted(amount->selectedText()), Quoted(amount->text()));
        }
        return {};
    }
    default: {
        // Keeps the click away from the right end: in a field 120 pixels wide x runs from 2 to
        // 101. The field must be wider than 20 pixels for the bound to be positive.
        const int textWidth = amount->width() - 20;
        const QPoint at(2 + below(textWidth), amount->height() / 2);
        note = QStringLiteral("click into the field at x %1").arg(at.x());
        QTest::mouseClick(amount, Qt::LeftButton, {}, at);
        if (!amount->hasFocus()) {
            return QStringLiteral("a click did not focus the field");
        }
        // The click must also clear a selection left by earlier keys or by Tab.
        if (amount->hasSelectedText()) {
            return QStringLiteral("a click left %1 selected").arg(Quoted(amount->selectedText()));
        }
        return {};
    }
    }
}

// A label must neither take the focus nor give it to the field, so the state before the click is
// kept, whichever it was.
QString TestMonkey::clickElsewhere() {
    const QString name = CountNames[below(CountNames.size())];
    auto* label = form->findChild<QLabel*>(name);
    note = QStringLiteral("click on %1").arg(name);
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
        .arg(what, Quoted(actual), Quoted(expected));
}

QString TestMonkey::checkWindow() const {
    // Asked first, because a dialog left open explains whatever else looks wrong and would stop
    // the following actions.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        return QStringLiteral("a modal window %1 is left open").arg(Quoted(modal->windowTitle()));
    }
    if (form->windowTitle() != model.Title) {
        return QStringLiteral("title %1, expected %2")
            .arg(Quoted(form->windowTitle()), Quoted(model.Title));
    }
    if (const QStringList shown = counts(); shown != model.Counts) {
        return QStringLiteral("counts %1, expected %2")
            .arg(shown.join(u' '), model.Counts.join(u' '));
    }
    return {};
}

// Both numbers start at 0 for each test, as closer and model are renewed together in `init`. The
// last entry is read only when the numbers differ.
QString TestMonkey::checkNoNewModal() const {
    const qsizetype seen = closer->seen().size();
    if (seen == model.ModalsSeen) {
        return {};
    }
    const ModalCloser::Seen& last = closer->seen().constLast();
    return QStringLiteral("an unexpected modal window %1 / %2 was shown")
        .arg(Quoted(last.Title), Quoted(last.Text));
}

// The offscreen platform has no window manager to hand activation back when
// a modal window closes, and a closed dialog's window may still be the focus
// window until the events its closing posted have been handled.
QString TestMonkey::reactivate() {
    const auto active = [this] {
        // Pending events are handled before the question is asked, so a closing that is only
        // posted cannot give a stale answer. `qWaitFor` calls this repeatedly until it holds or
        // the wait times out.
        QCoreApplication::processEvents();
        return form->isActiveWindow() && QGuiApplication::focusWindow() == form->windowHandle();
    };
    if (active()) {
        return {};
    }
    form->activateWindow();
    if (!QTest::qWaitFor(active)) {
        return QStringLiteral("the main window did not become active again");
    }
    return {};
}

// Reads the labels in the order of `CountNames`; a label with each of these names must exist in
// the window.
QStringList TestMonkey::counts() const {
    QStringList texts;
    for (const QString& name : CountNames) {
        texts << form->findChild<QLabel*>(name)->text();
    }
    return texts;
}

// The separator depends on the field's locale: where the decimal point is a comma, ',' goes in and
// '.' is refused. Letters, blanks and '$' can't be typed, so hexadecimal text gets in by pasting.
bool TestMonkey::isTypeable(QChar c) const {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           QString(c) == field()->locale().decimalPoint();
}

// An empty text passes, which `runOne` relies on when it turns the limits on for an empty field.
bool TestMonkey::isClean(const QString& text) const {
    if (text.size() > TypingLimit) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [this](QChar c) { return isTypeable(c); });
}

// A character that stands several times in the alphabet comes up that much more often:
// `TypedAlphabet` holds each digit four times. One draw is made per character; a length of 0 gives
// an empty string without any.
QString TestMonkey::randomFrom(const QString& alphabet, int length) {
    QString text;
    for (int i = 0; i < length; ++i) {
        text += alphabet.at(below(alphabet.size()));
    }
    return text;
}

QString TestMonkey::randomDigits(int length) {
    return randomFrom(QStringLiteral("0123456789"), length);
}

// This macro creates no application object, so one must come from elsewhere before the first
// window is made.
QTEST_APPLESS_MAIN(TestMonkey)

#include "tst_monkey.moc"
