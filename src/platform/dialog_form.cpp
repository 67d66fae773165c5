#include "platform/dialog_form.h"

#include <QApplication>
#include <QScreen>

namespace platform {

DialogForm::DialogForm(QWidget* parent) : QDialog(parent) {
    // A dialog border: close button only, no minimise, maximise or help.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void DialogForm::setVisible(bool visible) {
    if (visible == isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    if (!visible) {
        lastPlace = pos();
    } else if (lastPlace) {
        move(*lastPlace);
    } else {
        centreOnScreen();
    }
    QDialog::setVisible(visible);
}

// The frame that the window manager adds is unknown before the first showing;
// the frame of a window already on screen is the best guess.
QMargins DialogForm::guessFrame() const {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) {
            const QRect outer = window->frameGeometry();
            const QRect inner = window->geometry();
            return {inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        }
    }
    return {};
}

void DialogForm::centreOnScreen() {
    // move() places the frame, so centre the framed size.
    const QSize framed = size().grownBy(guessFrame());
    const QRect available = screen()->availableGeometry();
    move(available.center() - QPoint(framed.width() / 2, framed.height() / 2));
}

} // namespace platform
