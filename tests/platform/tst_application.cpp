/*
 * Puts platform::Application through complete lives within one process: each test builds one on
 * its stack, uses it and lets it go before the next test starts. Forms made through it are checked
 * for order, ownership and their effect on the event loop. The tests that call run() queue their
 * actions on timers beforehand, since run() blocks, and add a late timer that ends a hanging loop
 * with exit code 1. The message box test works from a callback while the box blocks its caller,
 * and compares what was noted once the call has returned.
 */
#include "modal_closer.h"
#include "platform/application.h"
#include "platform/simple_message_box.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

using platform::Application;

namespace {

// Qt requires these to stay valid as long as the application object lives, so they are kept at
// file scope, and argv ends with a null pointer as in a real main().
int argc = 1;
char programName[] = "tst_application";
char* argv[] = {programName, nullptr};

// Records the order in which forms are destroyed, and whether the Qt
// application still existed at the time.
struct Destruction {
    QString form;
    bool qtApplicationAlive;
};
// Outlives the forms and the application, so the test can read it after both are gone. The test
// that uses it clears it first.
std::vector<Destruction> destructions;

// The letter makes each form a type of its own and is also the name it records when destroyed.
template <char Name> class Form : public QWidget {
public:
    ~Form() override {
        destructions.push_back(
            {QString(QLatin1Char(Name)), QCoreApplication::instance() != nullptr});
    }
};

// Program calls close() on the form; WindowManager delivers a close event to its native window.
// Both have to have the same effect.
enum class CloseRoute { Program, WindowManager };
enum class MessageClose { OkButton, Enter, Escape, TitleBar };

} // namespace

Q_DECLARE_METATYPE(CloseRoute)
Q_DECLARE_METATYPE(MessageClose)

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void formsInOrderOwnedUntilTheEnd();
    void runEndsWhenMainFormCloses_data();
    void runEndsWhenMainFormCloses();
    void closingAnotherFormKeepsRunning_data();
    void closingAnotherFormKeepsRunning();
    void simpleMessage_data();
    void simpleMessage();
};

void TestApplication::formsInOrderOwnedUntilTheEnd() {
    destructions.clear();
    {
        // The inner scope is there for its closing brace: the application is destroyed at that
        // point, so the checks after it see what its destructor did.
        Application application(argc, argv);
        Form<'A'>* first = nullptr;
        Form<'B'>* second = nullptr;
        // createForm() fills in the pointer passed to it. The form created first becomes the main
        // form.
        application.createForm(first);
        application.createForm(second);

        QVERIFY(first != nullptr);
        QVERIFY(second != nullptr);
        QCOMPARE(application.mainForm(), first);
        QVERIFY(first->isHidden());
        QVERIFY(second->isHidden());
        // Without a parent the form is not deleted through Qt's object tree, so its end is up to
        // the application.
        QCOMPARE(first->parentWidget(), nullptr);
        QVERIFY(destructions.empty());
    }
    QCOMPARE(destructions.size(), 2u);
    // Forms go in reverse order of creation, and each while the Qt application still exists, as a
    // widget must not outlive it.
    QCOMPARE(destructions[0].form, QStringLiteral("B"));
    QCOMPARE(destructions[1].form, QStringLiteral("A"));
    QVERIFY(destructions[0].qtApplicationAlive);
    QVERIFY(destructions[1].qtApplicationAlive);
}

void TestApplication::runEndsWhenMainFormCloses_data() {
    QTest::addColumn<CloseRoute>("route");
    QTest::addColumn<bool>("otherFormVisible");

    QTest::newRow("close(), other form hidden") << CloseRoute::Program << false;
    // With the other form still visible, Qt's own rule of quitting after the last window closes
    // would not end the loop, so this row shows that the main form alone decides.
    QTest::newRow("close(), other form shown") << CloseRoute::Program << true;
    QTest::newRow("window manager, other form hidden") << CloseRoute::WindowManager << false;
    QTest::newRow("window manager, other form shown") << CloseRoute::WindowManager << true;
}

void TestApplication::runEndsWhenMainFormCloses() {
    QFETCH(CloseRoute, route);
    QFETCH(bool, otherFormVisible);

    Application application(argc, argv);
    QWidget* main = nullptr;
    QWidget* other = nullptr;
    application.createForm(main);
    application.createForm(other);

    bool shownWhileRunning = false;
    // A zero timer fires in the first turn of the event loop, so its code runs inside run(), when
    // the main form should already be shown. Capturing locals by reference works because run()
    // returns before they go out of scope.
    QTimer::singleShot(0, main, [&] {
        shownWhileRunning = main->isVisible();
        if (otherFormVisible) {
            other->show();
        }
        if (route == CloseRoute::Program) {
            main->close();
        } else {
            // What the window system sends for the title bar button or Alt+F4.
            QCloseEvent close;
            QApplication::sendEvent(main->windowHandle(), &close);
        }
    });
    bool timedOut = false;
    // If closing the form does not end the loop, this makes run() return 1 after five seconds, and
    // the test fails instead of hanging.
    QTimer::singleShot(5000, main, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });

    QCOMPARE(application.run(), 0);
    QVERIFY(!timedOut);
    QVERIFY(shownWhileRunning);
    // Closing only hides the main form; it is still owned by the application and can be asked
    // here.
    QVERIFY(main->isHidden());
}

void TestApplication::closingAnotherFormKeepsRunning_data() {
    QTest::addColumn<CloseRoute>("route");

    QTest::newRow("close()") << CloseRoute::Program;
    QTest::newRow("window manager") << CloseRoute::WindowManager;
}

void TestApplication::closingAnotherFormKeepsRunning() {
    QFETCH(CloseRoute, route);

    Application application(argc, argv);
    QWidget* main = nullptr;
    QDialog* other = nullptr;
    application.createForm(main);
    application.createForm(other);

    // The other form is the last window to close while the main form is
    // hidden for a moment, as a compositor's minimise might leave it.
    bool ranOn = false;
    // Once the main form is hidden, the other is the sole visible window, and closing it leaves
    // none. Qt's default would then quit, which is just what must not happen.
    QTimer::singleShot(0, main, [&] {
        other->show();
        main->hide();
        if (route == CloseRoute::Program) {
            other->close();
        } else {
            QCloseEvent close;
            QApplication::sendEvent(other->windowHandle(), &close);
        }
        // Gives a wrong exit half a second to take effect. Had the loop ended by then, this timer
        // would not fire and `ranOn` would stay false.
        QTimer::singleShot(500, main, [&] {
            ranOn = true;
            // The main form is brought back so that the program ends in the regular way, by the
            // closing of a visible main form, with exit code 0.
            main->show();
            main->close();
        });
    });
    bool timedOut = false;
    QTimer::singleShot(10000, main, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });

    QCOMPARE(application.run(), 0);
    QVERIFY(!timedOut);
    QVERIFY2(ranOn, "closing the other form ended the program");
    // Whether the other form is still hidden then differs by Qt version: it
    // was hidden with the main form before it was closed, and Qt 6.8 shows
    // such a window again with its parent, where Qt 6.4 kept it closed.
}

void TestApplication::simpleMessage_data() {
    QTest::addColumn<MessageClose>("route");

    QTest::newRow("OK button") << MessageClose::OkButton;
    QTest::newRow("Enter") << MessageClose::Enter;
    QTest::newRow("Escape") << MessageClose::Escape;
    QTest::newRow("title bar") << MessageClose::TitleBar;
}

void TestApplication::simpleMessage() {
    QFETCH(MessageClose, route);

    Application application(argc, argv);
    const QString title = QStringLiteral("Titulok 1.0");
    application.setTitle(title);
    // The title is read without an instance, which is how code that shows a message can get at it.
    QCOMPARE(Application::title(), title);
    // The tags are there on purpose: they have to appear as typed, whereas Qt's automatic text
    // format could take them for markup.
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
        QString title;
        QString text;
        // This default and those below differ from the values expected at the end, so a field that
        // was not filled in cannot pass by chance.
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
        // Everything is read before any of the closing routes is taken. The button list starts
        // empty and is filled by the loop that follows.
        seen = Seen{box->objectName(),
                    box->windowTitle(),
                    box->text(),
                    box->textFormat(),
                    box->icon(),
                    {},
                    box->windowModality(),
                    box->frameGeometry().center() - box->screen()->availableGeometry().center()};
        for (QAbstractButton* button : box->buttons()) {
            // A button that is not a standard one would be listed as NoButton and fail the
            // comparison with a lone Ok.
            seen->buttons.append(box->standardButton(button));
        }
        // Blocked by the box, a click through the window system goes nowhere.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          windowButton->mapTo(&window, windowButton->rect().center()));
        // Comes after the click on the blocked window, because each route ends the box and with it
        // the blocking that the click is meant to test.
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

    // Returns only when the closer has ended the box, so the values it captured by reference are
    // complete for the checks below.
    platform::showSimpleMessage(text);

    QVERIFY2(!stayedOpen, "the message box stayed open");
    QVERIFY2(seen.has_value(), "no message box was shown");
    QCOMPARE(seen->objectName, QStringLiteral("simpleMessageBox"));
    QCOMPARE(seen->title, title);
    QCOMPARE(seen->text, text);
    QCOMPARE(seen->textFormat, Qt::PlainText);
    QCOMPARE(seen->icon, QMessageBox::NoIcon);
    QCOMPARE(seen->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(seen->modality, Qt::ApplicationModal);
    // The length is |x| + |y|, so the limit of 2 leaves one pixel of rounding in each direction.
    // The default offset of -1000,-1000 would give 2000.
    QVERIFY2(seen->offCentre.manhattanLength() <= 2, "the box is not centred on the screen");
    QCOMPARE(windowClicks.count(), 0);
}

// No application object comes from this macro: each test makes its own, and Qt does not allow a
// second one beside it.
QTEST_APPLESS_MAIN(TestApplication)
#include "tst_application.moc"
