#include "platform/modal_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace platform {
namespace {

// A Wayland client cannot take its window out of the minimised state, nor
// is it told that the window was minimised; a window shown anew comes up in
// front, though.
bool WindowSystemRestores() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Hiding and showing the modal window again moves the keyboard focus to the
// window below it for a moment; that is no request to bring it back.
constexpr int SettleMs = 1000;

QDeadlineTimer& Settling() {
    static QDeadlineTimer settling(0);
    return settling;
}

bool BelongsTo(const QWindow* window, const QWidget* modal) {
    for (const QWindow* w = window; w != nullptr; w = w->transientParent()) {
        if (w == modal->windowHandle()) {
            return true;
        }
    }
    return false;
}

class ModalReturn : public QObject {
public:
    explicit ModalReturn(QApplication& application) : QObject(&application) {
        connect(&application, &QGuiApplication::focusWindowChanged, this, &ModalReturn::focusMoved);
    }

private:
    void focusMoved(QWindow* focus) {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (focus == nullptr || modal == nullptr || BelongsTo(focus, modal) ||
            !Settling().hasExpired()) {
            return;
        }
        QTimer::singleShot(0, this, [modal] {
            if (modal != nullptr && modal == QApplication::activeModalWidget()) {
                bringBack(modal);
            }
        });
    }
};

// Shows a dialog again that something hid before the user answered it. It
// looks once the hiding is over: answering hides the dialog first and only
// then reports the answer.
class ShowAgainUnanswered : public QObject {
public:
    ShowAgainUnanswered(QDialog& dialog, const bool& answered)
        : dialog_(dialog), answered_(answered) {
        dialog.installEventFilter(this);
    }
    ~ShowAgainUnanswered() override { dialog_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Hide && !event->spontaneous()) {
            QTimer::singleShot(0, this, [this] {
                if (!answered_ && !dialog_.isVisible()) {
                    dialog_.show();
                }
            });
        }
        return false;
    }

private:
    QDialog& dialog_;
    const bool& answered_;
};

// Whether `object` is part of `window`: the dialogs are children of the
// main window.
bool Within(const QObject* object, const QWidget& window) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == &window) {
            return true;
        }
    }
    return false;
}

// The buttons and commands of the windows a modal dialog blocks are disabled
// while it is shown: Qt's modality stops input events, not an accessibility
// client pressing a button or a menu item. They keep their look meanwhile,
// and the amount field keeps its focus and selection, so only what can act
// is disabled, and its disabled colours are its normal ones.
class ActionsDisabledMeanwhile {
public:
    explicit ActionsDisabledMeanwhile(const QWidget& modal) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &modal && window->isVisible() && !modal.isAncestorOf(window)) {
                disable(window, modal);
            }
        }
    }
    ~ActionsDisabledMeanwhile() {
        for (const QPointer<QObject>& object : disabled_) {
            if (auto* button = qobject_cast<QAbstractButton*>(object)) {
                button->setEnabled(true);
            } else if (auto* action = qobject_cast<QAction*>(object)) {
                action->setEnabled(true);
            }
        }
    }
    ActionsDisabledMeanwhile(const ActionsDisabledMeanwhile&) = delete;
    ActionsDisabledMeanwhile& operator=(const ActionsDisabledMeanwhile&) = delete;

private:
    // The window keeps the look-alike palette for good: a palette set anew
    // for every dialog would give the style's cached drawings new keys each
    // time, and the cache would grow with every showing.
    static void disabledLookLikeNormal(QWidget* window) {
        static const char* const LookAlike = "disabledLooksNormal";
        if (window->property(LookAlike).toBool()) {
            return;
        }
        QPalette lookAlike = window->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            lookAlike.setBrush(QPalette::Disabled, r, lookAlike.brush(QPalette::Active, r));
        }
        window->setPalette(lookAlike);
        window->setProperty(LookAlike, true);
    }

    void disable(QWidget* window, const QWidget& modal) {
        disabledLookLikeNormal(window);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isEnabled() && !Within(button, modal)) {
                button->setEnabled(false);
                disabled_.emplace_back(button);
            }
        }
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->isEnabled() && !Within(action, modal)) {
                action->setEnabled(false);
                disabled_.emplace_back(action);
            }
        }
    }

    std::vector<QPointer<QObject>> disabled_;
};

} // namespace

int runModal(QDialog& dialog) {
    QEventLoop session;
    bool answered = false;
    QObject::connect(&dialog, &QDialog::finished, &session, [&](int result) {
        answered = true;
        session.exit(result);
    });
    ShowAgainUnanswered watch(dialog, answered);
    const ActionsDisabledMeanwhile blocked(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    return session.exec(QEventLoop::DialogExec);
}

void bringBack(QWidget* modal) {
    if (!modal->isVisible()) {
        return;
    }
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    if (!WindowSystemRestores()) {
        Settling().setRemainingTime(SettleMs);
        modal->hide();
        modal->show();
    }
    modal->raise();
    modal->activateWindow();
}

void bringModalWindowsBackOnDemand(QApplication& application) {
    new ModalReturn(application);
}

} // namespace platform
