#include "platform/simple_message_box.h"

#include "platform/dialog_form.h"
#include "platform/modal_session.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace platform {
namespace {

// A message box belongs to its window, which it blocks and stays above; Qt
// would centre it on that window, but it belongs in the middle of the
// screen. QMessageBox takes its final size only while it is being shown, so
// the place is set then.
class ScreenCentredMessageBox : public QMessageBox {
    Q_OBJECT

public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

QString& messageTitle() {
    static QString title;
    return title;
}

} // namespace

void setMessageTitle(const QString& title) {
    messageTitle() = title;
}

void showSimpleMessage(QWidget* parent, const QString& text) {
    ScreenCentredMessageBox box(QMessageBox::NoIcon, messageTitle(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("simpleMessageBox"));
    box.setTextFormat(Qt::PlainText);
    // A screen reader reads the focused button on opening, and reads the rest
    // of the box only if it notices the box first, which depends on the order
    // the events arrive in. The button's description carries the text too.
    box.setAccessibleDescription(text);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        ok->setAccessibleDescription(text);
    }
    // The label with the text labels the box.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == text) {
            label->setBuddy(&box);
        }
    }
    runModal(box);
}

} // namespace platform

#include "simple_message_box.moc"
