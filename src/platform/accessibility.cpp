#include "platform/accessibility.h"

#include "platform/spin_edit.h"
#include "platform/spin_edit_accessible.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>

namespace platform {
namespace {

// Before Qt 6.8 there are no announcements, and the bridge of Qt 6.4 sends a
// changed name or description without its text, so readers cannot speak
// that either. They do speak a notification as it appears, its name and
// then its labels, and show its labels on a braille display: this empty,
// zero-sized child of a window is shown again, named with the window's
// title and with the text in its label, for each announcement.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window) : QWidget(window), message_(new QLabel(this)) {
        setObjectName(QStringLiteral("announcer"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }

    void say(const QString& text) {
        hide();
        setAccessibleName(window()->windowTitle());
        message_->setText(text);
        show();
    }

private:
    QLabel* message_;
};

// Qt's interfaces never tell that a dialog is modal, so a screen reader
// would offer the windows it blocks as if they took input.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QDialog* dialog)
        : QAccessibleWidget(dialog, qobject_cast<QMessageBox*>(dialog) != nullptr
                                        ? QAccessible::AlertMessage
                                        : QAccessible::Dialog) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }

    // A message box is labelled by its message, the label whose buddy it
    // is: a reader shows the message in the box's braille line, the context
    // of its focused button. Other dialogs keep their titles as their labels.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) && qobject_cast<QMessageBox*>(widget()) != nullptr) {
            for (QLabel* label : widget()->findChildren<QLabel*>()) {
                if (label->buddy() == widget()) {
                    result.append(
                        {QAccessible::queryAccessibleInterface(label), QAccessible::Label});
                }
            }
        }
        return result;
    }

    // A message box's message is its value, as in Qt's own interface.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            if (const auto* box = qobject_cast<const QMessageBox*>(widget())) {
                return box->text();
            }
        }
        return QAccessibleWidget::text(t);
    }
};

// Qt shows a QFrame as a frame, which screen readers take for a top-level
// window: a reader confined to the nearest "window" would never leave the
// panel that holds the focus. Panels, plain frames and bevelled ones alike,
// are groups of controls inside one.
QAccessibleInterface* createInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(QFrame::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    }
    if (className == QLatin1String(SpinEdit::staticMetaObject.className())) {
        return new SpinEditAccessible(static_cast<SpinEdit*>(object));
    }
    // Qt's own dialog classes have Qt's interfaces, which come first; the
    // program's dialogs get theirs at their most derived class.
    if (auto* dialog = qobject_cast<QDialog*>(object);
        dialog != nullptr && className == QLatin1String(object->metaObject()->className())) {
        return new DialogAccessible(dialog);
    }
    if (className == QLatin1String(Announcer::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

// Qt forgets its factories when the application object ends, and ignores a
// factory installed twice, so each application object installs it again.
void installAccessibility() {
    QAccessible::installFactory(createInterface);
}

void announce(QWidget* widget, const QString& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(widget, widget->window()->windowTitle() +
                                                   QStringLiteral(", ") + text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    QWidget* window = widget->window();
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (announcer == nullptr) {
        announcer = new Announcer(window);
    }
    announcer->say(text);
#endif
}

} // namespace platform

#include "accessibility.moc"
