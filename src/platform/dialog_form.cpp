#include "platform/dialog_form.h"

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

void DialogForm::centreOnScreen() {
    const QRect available = screen()->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

} // namespace platform
