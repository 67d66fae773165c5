#include "platform/spin_edit.h"

#include "platform/int_text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <utility>

namespace platform {
namespace {

constexpr int SpinButtonWidth = 15;
constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 100;
// The line edit keeps every character it inserts or removes in its undo
// history, and keeps the memory for good; undoing a long removal takes time
// that grows with the square of its length. An edit that moves more
// characters than this (a paste, a drop, removing a selection) replaces the
// text outright and leaves nothing to undo, so that large edits cannot add up.
constexpr qsizetype LargestUndoableEdit = 1000;
// Laying out and drawing the text costs time at every edit in proportion to
// its length. The field holds no more than this, which still leaves room for
// pasting far more than any amount needs; a paste or drop beyond it is
// refused with the bell, like a refused key.
constexpr qsizetype MostCharacters = 50'000;
// Each blink of the caret redraws the whole text, not only the caret. Beyond
// this length the caret stops blinking while the field has the focus, so that
// a long text costs nothing while nothing happens.
constexpr qsizetype LongestBlinkingText = 1000;

SpinEdit::Bell& currentBell() {
    static SpinEdit::Bell bell = &QApplication::beep;
    return bell;
}

bool isEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isEditingKey(int key) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

Qt::KeyboardModifiers modifiersBeyond(const QKeyEvent& event, Qt::KeyboardModifiers ignored) {
    return event.modifiers() & ~ignored;
}

// Whether QLineEdit would insert the event's text: printable text, unless
// Ctrl is held without Alt (Ctrl+Alt is AltGr on some keyboards).
bool insertsText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    if (!first.isPrint() && first.category() != QChar::Other_Format) {
        return false;
    }
    return modifiersBeyond(event, Qt::ShiftModifier | Qt::KeypadModifier) != Qt::ControlModifier;
}

// The keys the field needs even when a window shortcut uses them. Every other
// Ctrl or Alt combination (Ctrl+A, Ctrl+K …) is left to the menus, although
// QLineEdit would claim some of them.
bool claimsKey(const QKeyEvent& event) {
    static constexpr QKeySequence::StandardKey Clipboard[] = {
        QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo};
    if (std::any_of(std::begin(Clipboard), std::end(Clipboard),
                    [&event](QKeySequence::StandardKey key) { return event.matches(key); })) {
        return true;
    }
    if (isEditingKey(event.key())) {
        // Shift extends the selection, Ctrl moves or deletes by words.
        const auto ignored = Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier;
        return modifiersBeyond(event, ignored) == Qt::NoModifier;
    }
    if (modifiersBeyond(event, Qt::ShiftModifier | Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    return event.key() < Qt::Key_Escape || isEnter(event);
}

int stepsOf(const QKeyEvent& event) {
    if (modifiersBeyond(event, Qt::KeypadModifier) != Qt::NoModifier) {
        return 0;
    }
    switch (event.key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    default:
        return 0;
    }
}

// An entry of the line edit's own context menu. The entries have no names of
// their own; Cut and Paste end in their shortcuts, whatever the language, and
// Delete follows Paste.
QAction* menuEntry(const QMenu& menu, QKeySequence::StandardKey key, int after = 0) {
    const QString shortcut =
        QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = 0; i + after < actions.size(); ++i) {
        if (actions[i]->text().endsWith(shortcut)) {
            return actions[i + after];
        }
    }
    return nullptr;
}

bool selectsAllOnFocus(Qt::FocusReason reason, bool firstFocus) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
        // A window shown for the first time hands the field its focus this
        // way; later re-activation keeps the selection the user left.
        return firstFocus;
    default:
        // A mouse click places the caret.
        return false;
    }
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    // The typing limit is ours; the line edit's own maximum would cut pastes.
    setMaxLength(std::numeric_limits<int>::max());
    upButton_ = addSpinButton(Qt::UpArrow, 1);
    upButton_->setObjectName(QStringLiteral("upButton"));
    upButton_->setAccessibleName(QStringLiteral("Zvýšiť"));
    downButton_ = addSpinButton(Qt::DownArrow, -1);
    downButton_->setObjectName(QStringLiteral("downButton"));
    downButton_->setAccessibleName(QStringLiteral("Znížiť"));
    setTextMargins(0, 0, SpinButtonWidth, 0);
    placeSpinButtons();
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::updateCaretBlinking);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::tellSelectionAfterEdit);
}

SpinEdit::~SpinEdit() {
    if (desktopFlashTime_) {
        QGuiApplication::styleHints()->setCursorFlashTime(*desktopFlashTime_);
    }
}

std::optional<std::int32_t> SpinEdit::checkedValue() const {
    const IntText read = textToInt(text().toStdString());
    if (read.status == IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    return read.value; // 0 when the text is no number
}

void SpinEdit::stepBy(int steps) {
    setText(QString::fromStdString(steppedText(text().toStdString(), steps)));
}

void SpinEdit::pasteText(QClipboard::Mode mode) {
    replaceSelection(QGuiApplication::clipboard()->text(mode));
}

bool SpinEdit::replaceText(qsizetype start, qsizetype end, const QString& inserted) {
    const qsizetype size = text().size();
    start = std::clamp<qsizetype>(start, 0, size);
    end = std::clamp<qsizetype>(end, 0, size);
    if (start > end) {
        return false;
    }
    return replaceRange(start, end - start, inserted);
}

bool SpinEdit::replaceSelection(const QString& inserted) {
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    return replaceRange(start, selectionLength(), inserted);
}

bool SpinEdit::replaceRange(qsizetype start, qsizetype length, const QString& inserted) {
    // As the line edit's own edits, none changes a read-only field.
    if (isReadOnly()) {
        return false;
    }
    if (text().size() - length + inserted.size() > MostCharacters) {
        refuse();
        return false;
    }
    if (length + inserted.size() <= LargestUndoableEdit) {
        setCursorPosition(int(start));
        if (length > 0) {
            setSelection(int(start), int(length));
        }
        insert(inserted);
        return true;
    }
    QString replaced = text();
    replaced.replace(start, length, inserted);
    setText(replaced); // clears the undo history
    setCursorPosition(int(start + inserted.size()));
    return true;
}

bool SpinEdit::editsLargeSelection(const QKeyEvent& event) {
    const bool deletesWord = event.matches(QKeySequence::DeleteStartOfWord) ||
                             event.matches(QKeySequence::DeleteEndOfWord);
    if (deletesWord && !hasSelectedText()) {
        // The line edit selects the word and deletes the selection; so do we.
        if (event.matches(QKeySequence::DeleteStartOfWord)) {
            cursorWordBackward(true);
        } else {
            cursorWordForward(true);
        }
        if (hasSelectedText() && selectionLength() <= LargestUndoableEdit) {
            del();
        }
    }
    if (selectionLength() <= LargestUndoableEdit) {
        return deletesWord;
    }
    if (insertsText(event) && acceptsTyped(event.text())) {
        replaceSelection(event.text());
        return true;
    }
    const bool cuts = event.matches(QKeySequence::Cut);
    if (cuts) {
        copy();
    }
    if (cuts || deletesWord || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) {
        replaceSelection({});
        return true;
    }
    return false;
}

bool SpinEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        key->setAccepted(claimsKey(*key));
        return true;
    }
    return QLineEdit::event(event);
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteText();
        event->accept();
        return;
    }
    if (const int steps = stepsOf(*event); steps != 0) {
        stepBy(steps);
        event->accept();
        return;
    }
    if (editsLargeSelection(*event)) {
        event->accept();
        return;
    }
    if (isEnter(*event) || (insertsText(*event) && !acceptsTyped(event->text()))) {
        // Accepted, so that a refused key (Enter above all) never reaches the
        // window.
        refuse();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Paste, Cut and Delete take the same bounded paths as the keys.
    const auto redirect = [this](QAction* entry, auto slot) {
        if (entry != nullptr) {
            entry->disconnect();
            connect(entry, &QAction::triggered, this, slot);
        }
    };
    redirect(menuEntry(*menu, QKeySequence::Paste), [this] { pasteText(); });
    redirect(menuEntry(*menu, QKeySequence::Paste, 1), [this] { replaceSelection({}); });
    redirect(menuEntry(*menu, QKeySequence::Cut), [this] {
        copy();
        replaceSelection({});
    });
    menu->popup(event->globalPos());
}

void SpinEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the selection where the press put the caret, as
    // the line edit does, but by the same bounded path as the other pastes.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteText(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void SpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const bool refused = !commit.isEmpty() && !acceptsTyped(commit);
    const bool composes = !event->preeditString().isEmpty();
    // Any input, the first character of a composition too, removes the
    // selection; the input method may also replace a range around the caret.
    const bool replacesRange = event->replacementStart() != 0 || event->replacementLength() > 0;
    const bool inputs = composes || !commit.isEmpty() || replacesRange;
    const qsizetype moved =
        (inputs ? selectionLength() : 0) + event->replacementLength() + commit.size();
    if (!refused && moved <= LargestUndoableEdit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    if (refused) {
        refuse();
    } else if (!replacesRange) {
        replaceSelection(commit); // as typed over the selection
    }
    if ((composes || !refused) && hasSelectedText()) {
        replaceSelection({});
    }
    if (!refused && replacesRange) {
        const qsizetype at =
            std::clamp<qsizetype>(cursorPosition() + event->replacementStart(), 0, text().size());
        replaceRange(at, std::min<qsizetype>(event->replacementLength(), text().size() - at),
                     commit);
    }
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
}

void SpinEdit::dropEvent(QDropEvent* event) {
    const QString dropped = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    const bool moves = event->source() == this && event->dropAction() == Qt::MoveAction;
    const qsizetype moved = moves ? selectionLength() : 0;
    const bool fits = text().size() - moved + dropped.size() <= MostCharacters;
    if (dropped.isEmpty() || (fits && dropped.size() + moved <= LargestUndoableEdit)) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (!fits) {
        refuse();
        event->ignore();
        return;
    }
    qsizetype at = cursorPositionAt(event->position().toPoint());
    if (moves) {
        const qsizetype start = selectionStart();
        if (at >= start && at <= start + moved) {
            event->ignore(); // dropped onto itself
            return;
        }
        replaceRange(start, moved, {});
        at -= at > start ? moved : 0;
    }
    replaceRange(at, 0, dropped);
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void SpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (selectsAllOnFocus(event->reason(), !focusedBefore_)) {
        selectAll();
    }
    focusedBefore_ = true;
    updateCaretBlinking();
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    updateCaretBlinking();
}

// Orca presents no text change of a spin button, taking it for the value's,
// and shows a spin button's braille line anew on a value change, which it
// also speaks, or on a selection change, which it speaks only where the
// selection did change. After each edit the field tells its selection, empty
// or not: the braille line shows the whole text, and speech stays as it was.
void SpinEdit::tellSelectionAfterEdit() {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    QAccessibleTextSelectionEvent event(this, start, end);
    QAccessible::updateAccessibility(&event);
}

void SpinEdit::updateCaretBlinking() {
    // The flash time is the application's: the caret of the focused field is
    // the only one that blinks.
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && text().size() > LongestBlinkingText;
    if (steady && !desktopFlashTime_) {
        desktopFlashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!steady && desktopFlashTime_) {
        hints->setCursorFlashTime(*std::exchange(desktopFlashTime_, std::nullopt));
    }
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeSpinButtons();
}

bool SpinEdit::isTypeable(const QString& typed) const {
    const QString separator = locale().decimalPoint();
    for (qsizetype i = 0; i < typed.size();) {
        if (!separator.isEmpty() && QStringView(typed).sliced(i).startsWith(separator)) {
            i += separator.size();
            continue;
        }
        const QChar c = typed.at(i);
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')) {
            return false;
        }
        ++i;
    }
    return true;
}

bool SpinEdit::fitsTypingLimit(const QString& typed) const {
    if (typingLimit_ <= 0) {
        return true;
    }
    return text().size() - selectedText().size() + typed.size() <= typingLimit_;
}

bool SpinEdit::acceptsTyped(const QString& typed) const {
    return isTypeable(typed) && fitsTypingLimit(typed);
}

SpinEdit::Bell SpinEdit::setBell(Bell bell) {
    return std::exchange(currentBell(), bell);
}

void SpinEdit::refuse() {
    currentBell()();
}

QToolButton* SpinEdit::addSpinButton(Qt::ArrowType arrow, int steps) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(RepeatDelayMs);
    button->setAutoRepeatInterval(RepeatIntervalMs);
    // Step as soon as the button goes down, like the system's spin buttons.
    // Auto-repeat emits pressed() again on every repeat; release adds none.
    connect(button, &QToolButton::pressed, this, [this, steps] { stepBy(steps); });
    return button;
}

void SpinEdit::placeSpinButtons() {
    int frame = 0;
    if (hasFrame()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    }
    const QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    const int left = inner.right() + 1 - SpinButtonWidth;
    const int upHeight = (inner.height() + 1) / 2;
    upButton_->setGeometry(left, inner.top(), SpinButtonWidth, upHeight);
    downButton_->setGeometry(left, inner.top() + upHeight, SpinButtonWidth,
                             inner.height() - upHeight);
}

} // namespace platform
