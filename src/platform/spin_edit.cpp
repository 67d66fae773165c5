#include "platform/spin_edit.h"

#include "platform/int_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr int SpinButtonWidth = 15;
constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 100;
// The line edit keeps every character it inserts or removes in its undo
// history, and keeps the memory for good. A paste that moves more characters
// than this replaces the text outright, without undo, so that large pastes
// cannot add up.
constexpr qsizetype LargestUndoablePaste = 1000;

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsEditingKey(int key) {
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

Qt::KeyboardModifiers ModifiersBeyond(const QKeyEvent& event, Qt::KeyboardModifiers ignored) {
    return event.modifiers() & ~ignored;
}

// Whether QLineEdit would insert the event's text: printable text, unless
// Ctrl is held without Alt (Ctrl+Alt is AltGr on some keyboards).
bool InsertsText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    if (!first.isPrint() && first.category() != QChar::Other_Format) {
        return false;
    }
    return ModifiersBeyond(event, Qt::ShiftModifier | Qt::KeypadModifier) != Qt::ControlModifier;
}

// The keys the field needs even when a window shortcut uses them. Every other
// Ctrl or Alt combination (Ctrl+A, Ctrl+K …) is left to the menus, although
// QLineEdit would claim some of them.
bool ClaimsKey(const QKeyEvent& event) {
    static constexpr QKeySequence::StandardKey Clipboard[] = {
        QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo};
    if (std::any_of(std::begin(Clipboard), std::end(Clipboard),
                    [&event](QKeySequence::StandardKey key) { return event.matches(key); })) {
        return true;
    }
    if (IsEditingKey(event.key())) {
        // Shift extends the selection, Ctrl moves or deletes by words.
        const auto ignored = Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier;
        return ModifiersBeyond(event, ignored) == Qt::NoModifier;
    }
    if (ModifiersBeyond(event, Qt::ShiftModifier | Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    return event.key() < Qt::Key_Escape || IsEnter(event);
}

int StepsOf(const QKeyEvent& event) {
    if (ModifiersBeyond(event, Qt::KeypadModifier) != Qt::NoModifier) {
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

// The paste entry of the line edit's own context menu. It has no name of its
// own; its text ends in the paste shortcut, whatever the language.
QAction* PasteEntry(const QMenu& menu) {
    const QString shortcut =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu.actions()) {
        if (action->text().endsWith(shortcut)) {
            return action;
        }
    }
    return nullptr;
}

bool SelectsAllOnFocus(Qt::FocusReason reason, bool firstFocus) {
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
}

std::optional<std::int32_t> SpinEdit::checkedValue() const {
    const IntText read = TextToInt(text().toStdString());
    if (read.Status == IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    return read.Value; // 0 when the text is no number
}

void SpinEdit::stepBy(int steps) {
    if (isReadOnly()) {
        refuse();
        return;
    }
    setText(QString::fromStdString(SteppedText(text().toStdString(), steps, 0)));
}

void SpinEdit::pasteText(QClipboard::Mode mode) {
    if (isReadOnly()) {
        return;
    }
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.size() + selectionLength() <= LargestUndoablePaste) {
        insert(pasted);
        return;
    }
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    QString replaced = text();
    replaced.replace(start, selectionLength(), pasted);
    setText(replaced); // clears the undo history
    setCursorPosition(int(start + pasted.size()));
}

bool SpinEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        key->setAccepted(ClaimsKey(*key));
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
    if (const int steps = StepsOf(*event); steps != 0) {
        stepBy(steps);
        event->accept();
        return;
    }
    if (IsEnter(*event) || (InsertsText(*event) && !acceptsTyped(event->text()))) {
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
    if (QAction* paste = PasteEntry(*menu)) {
        paste->disconnect(this);
        connect(paste, &QAction::triggered, this, [this] { pasteText(); });
    }
    menu->popup(event->globalPos());
}

void SpinEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the selection where the press put the caret, as
    // the line edit does, but by the same bounded path as the other pastes.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteText(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void SpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || acceptsTyped(commit)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    refuse();
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&withoutCommit);
}

void SpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (SelectsAllOnFocus(event->reason(), !focusedBefore_)) {
        selectAll();
    }
    focusedBefore_ = true;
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

void SpinEdit::refuse() {
    QApplication::beep();
    emit beeped();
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
