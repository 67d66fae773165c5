#include "platform/dialog_form.h"

#include "platform/modal_session.h"
#include "platform/on_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace platform {
namespace {

QMargins frameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame of the last dialog the window manager framed: dialogs share one
// kind of frame, which may differ from the main window's (a sizeable window
// may have a grip along its bottom edge).
std::optional<QMargins>& dialogFrame() {
    static std::optional<QMargins> frame;
    return frame;
}

// The frame that the window manager adds is unknown before a window is first
// shown; a dialog's frame seen before, or else the frame of a window already
// on screen, is the best guess.
QMargins guessFrame(const QWidget* window) {
    if (dialogFrame()) {
        return *dialogFrame();
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible()) {
            return frameOf(other);
        }
    }
    return {};
}

void placeCentred(QWidget* window, const QMargins& frame) {
    const QSize framed = window->size().grownBy(frame);
    const QWidget* parent = window->parentWidget();
    const QRect available = (parent != nullptr ? parent : window)->screen()->availableGeometry();
    const QPoint centred(available.x() + (available.width() - framed.width()) / 2,
                         available.y() + (available.height() - framed.height()) / 2);
    const QPoint frameCorner = fittedCorner(QRect(centred, framed), available);
    window->setGeometry(QRect(frameCorner + QPoint(frame.left(), frame.top()), window->size()));
}

// By the time a window first paints, the window manager has framed it. If
// the frame is not the one guessed, the window is centred once more, and the
// frame is remembered for the dialogs to come.
class FrameCheck : public QObject {
public:
    FrameCheck(QWidget* window, const QMargins& guess)
        : QObject(window), window_(window), guess_(guess) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        if (event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { check(); });
        } else if (event->type() == QEvent::Hide) {
            // Hidden before it was framed: a later showing has a place of its own.
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void check() {
        if (window_ != nullptr && window_->isVisible()) {
            const QMargins frame = frameOf(window_);
            if (!frame.isNull()) {
                dialogFrame() = frame;
                if (frame != guess_) {
                    placeCentred(window_, frame);
                }
            }
        }
        deleteLater();
    }

    QPointer<QWidget> window_;
    QMargins guess_;
};

} // namespace

DialogForm::DialogForm(QWidget* parent) : QDialog(parent) {
    // A dialog border: close button only, no minimise, maximise or help.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

int DialogForm::exec() {
    return runModal(*this);
}

void DialogForm::setVisible(bool visible) {
    if (visible == isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    // The client area's position, unlike pos(), does not depend on whether
    // Qt has learnt the frame yet: restoring pos() drifted by the frame.
    if (!visible) {
        lastPlace_ = geometry().topLeft();
    } else if (lastPlace_) {
        setGeometry(QRect(*lastPlace_, size()));
    } else {
        centreOnScreen(this);
    }
    QDialog::setVisible(visible);
}

void DialogForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && defaultButton_ != nullptr && defaultButton_->isEnabled()) {
        defaultButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Answering and closing end the dialog's showing, and hide it. Qt would also
// close its native window, which destroys it, and create a new one on every
// showing.
void DialogForm::done(int result) {
    hide();
    setResult(result);
    if (result == Accepted) {
        emit accepted();
    } else if (result == Rejected) {
        emit rejected();
    }
    emit finished(result);
}

void DialogForm::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (event->isAccepted() && !isVisible()) {
        event->ignore();
    }
}

void centreOnScreen(QWidget* window) {
    const QMargins guess = guessFrame(window);
    placeCentred(window, guess);
    new FrameCheck(window, guess);
}

} // namespace platform
