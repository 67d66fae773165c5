#include "platform/simple_message_box.h"

#include "platform/application.h"

#include <QMessageBox>

namespace platform {

void showSimpleMessage(const QString& text) {
    // No parent: Qt then centres the box on the screen rather than on a
    // window.
    QMessageBox box(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("simpleMessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace platform
