// Closes whatever modal window an action under test opens, and remembers what
// it saw, so that a test inspects the window instead of hanging on it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ModalCloser {
public:
    struct Seen {
        QString Title;
        QString Text;                          // a message box's text
        QWidget* Window = nullptr;             // may be gone by the time the test looks
        std::optional<QMessageBox::Icon> Icon; // a message box's icon
        QStringList Buttons;                   // a message box's buttons
    };

    // `close` decides how to close the window; by default the first button
    // of a message box is clicked, any other dialog is rejected.
    explicit ModalCloser(std::function<void(QWidget*)> close = CloseDefault)
        : closer(std::move(close)) {
        QObject::connect(&poll, &QTimer::timeout, [this] { Check(); });
        poll.start(10);
    }

    // Every window that was seen, in order.
    const QList<Seen>& seen() const { return windows; }

private:
    static void CloseDefault(QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && !box->buttons().isEmpty()) {
            box->buttons().constFirst()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }

    void Check() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        Seen seen{window->windowTitle(), QString(), window, std::nullopt, {}};
        if (const auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.Text = box->text();
            seen.Icon = box->icon();
            for (const QAbstractButton* button : box->buttons()) {
                seen.Buttons << button->text();
            }
        }
        windows.append(seen);
        closer(window);
    }

    std::function<void(QWidget*)> closer;
    QTimer poll;
    QList<Seen> windows;
};
