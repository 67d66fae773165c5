// Closes whatever modal window an action under test opens, and remembers what
// it saw, so that a test inspects the window instead of hanging on it. A
// modal window that stays open although it was told to close fails the
// running test and is put down, instead of blocking until the test library's
// own watchdog ends the whole run minutes later.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class ModalCloser {
public:
    struct Seen {
        QString title;
        QString text;                          // a message box's text
        QWidget* window = nullptr;             // may be gone by the time the test looks
        std::optional<QMessageBox::Icon> icon; // a message box's icon
        QStringList buttons;                   // a message box's buttons
    };

    // `close` decides how to close the window; by default the first button
    // of a message box is clicked, any other dialog is rejected.
    explicit ModalCloser(std::function<void(QWidget*)> close = closeDefault)
        : closer_(std::move(close)) {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { check(); });
        poll_.start(10);
    }

    // Every window that was seen, in order.
    const QList<Seen>& seen() const { return windows_; }

    // Long enough for a window that closes at all to close, however loaded
    // the machine; far below the test library's watchdog.
    static constexpr std::chrono::seconds StuckLimit{30};

private:
    static void closeDefault(QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && !box->buttons().isEmpty()) {
            box->buttons().constFirst()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }

    void check() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        if (window != stuck_) {
            record(window);
        }
        const QPointer<QWidget> guard(window);
        closer_(window);
        if (guard.isNull() || !guard->isVisible()) {
            stuck_ = nullptr;
        } else if (stuck_ != window) {
            // Once one window had to be put down, the fault is known: later
            // ones go down at once rather than costing the limit each.
            stuck_ = window;
            stuckSince_.setRemainingTime(putDownBefore_ ? std::chrono::seconds(0) : StuckLimit);
        } else if (stuckSince_.hasExpired()) {
            putDown(window);
        }
    }

    void record(QWidget* window) {
        Seen seen{window->windowTitle(), QString(), window, std::nullopt, {}};
        if (const auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.text = box->text();
            seen.icon = box->icon();
            for (const QAbstractButton* button : box->buttons()) {
                seen.buttons << button->text();
            }
        }
        windows_.append(seen);
    }

    void putDown(QWidget* window) {
        const QByteArray message = "the modal window \"" + window->windowTitle().toUtf8() +
                                   "\" stayed open after it was told to close";
        stuck_ = nullptr;
        putDownBefore_ = true;
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->done(QDialog::Rejected);
        }
        window->hide();
    }

    std::function<void(QWidget*)> closer_;
    QTimer poll_;
    QList<Seen> windows_;
    QPointer<QWidget> stuck_;
    QDeadlineTimer stuckSince_;
    bool putDownBefore_ = false;
};
