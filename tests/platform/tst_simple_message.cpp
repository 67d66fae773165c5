// The program's one kind of message: its caption, its text as plain text, a
// single OK button however it is answered, modal over its window and centred
// on the screen rather than on that window.
#include "modal_closer.h"
#include "platform/simple_message_box.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

enum class MessageClose { OkButton, Enter, Escape, TitleBar };

} // namespace

Q_DECLARE_METATYPE(MessageClose)

class TestSimpleMessage : public QObject {
    Q_OBJECT

private slots:
    void simpleMessage_data();
    void simpleMessage();
};

void TestSimpleMessage::simpleMessage_data() {
    QTest::addColumn<MessageClose>("route");

    QTest::newRow("OK button") << MessageClose::OkButton;
    QTest::newRow("Enter") << MessageClose::Enter;
    QTest::newRow("Escape") << MessageClose::Escape;
    QTest::newRow("title bar") << MessageClose::TitleBar;
}

void TestSimpleMessage::simpleMessage() {
    QFETCH(MessageClose, route);

    const QString title = QStringLiteral("Titulok 1.0");
    platform::setMessageTitle(title);
    const QString text = QStringLiteral("Zadané číslo <b>musí</b> byť v rozsahu!");

    // A window off to the side, which the box must block and not centre on.
    QWidget window;
    window.setGeometry(10, 10, 120, 60);
    auto* windowButton = new QPushButton(QStringLiteral("x"), &window);
    QSignalSpy windowClicks(windowButton, &QPushButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // What the box showed; it no longer exists once the call returns.
    struct Seen {
        QString objectName;
        QWidget* parent = nullptr;
        QString title;
        QString text;
        Qt::TextFormat textFormat = Qt::RichText;
        QMessageBox::Icon icon = QMessageBox::Information;
        QList<QMessageBox::StandardButton> buttons;
        Qt::WindowModality modality = Qt::NonModal;
        QPoint offCentre{-1000, -1000};
    };
    std::optional<Seen> seen;
    bool stayedOpen = false;
    ModalCloser closer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || seen) {
            // Not the box, or the box outlived its closing: end it anyway,
            // so that the test fails instead of hanging.
            stayedOpen = seen.has_value();
            modal->close();
            return;
        }
        seen = Seen{box->objectName(),
                    box->parentWidget(),
                    box->windowTitle(),
                    box->text(),
                    box->textFormat(),
                    box->icon(),
                    {},
                    box->windowModality(),
                    box->frameGeometry().center() - box->screen()->availableGeometry().center()};
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons.append(box->standardButton(button));
        }
        // Blocked by the box, a click through the window system goes nowhere.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          windowButton->mapTo(&window, windowButton->rect().center()));
        switch (route) {
        case MessageClose::OkButton:
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case MessageClose::Enter:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case MessageClose::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case MessageClose::TitleBar: {
            QCloseEvent close;
            QApplication::sendEvent(box->windowHandle(), &close);
            break;
        }
        }
    });

    platform::showSimpleMessage(&window, text);

    QVERIFY2(!stayedOpen, "the message box stayed open");
    QVERIFY2(seen.has_value(), "no message box was shown");
    QCOMPARE(seen->objectName, QStringLiteral("simpleMessageBox"));
    QCOMPARE(seen->parent, &window);
    QCOMPARE(seen->title, title);
    QCOMPARE(seen->text, text);
    QCOMPARE(seen->textFormat, Qt::PlainText);
    QCOMPARE(seen->icon, QMessageBox::NoIcon);
    QCOMPARE(seen->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(seen->modality, Qt::ApplicationModal);
    QVERIFY2(seen->offCentre.manhattanLength() <= 2, "the box is not centred on the screen");
    QCOMPARE(windowClicks.count(), 0);
}

QTEST_MAIN(TestSimpleMessage)
#include "tst_simple_message.moc"
