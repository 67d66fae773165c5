#include "form_test.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/spin_edit.h"
#include "program_texts.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcutOpensSameBoxWhereItWasLeft();
    void okAndTitleBarCloseBothCancel_data();
    void okAndTitleBarCloseBothCancel();
    void designedGeometry_data();
    void designedGeometry();
    void titleBarButtons();
    void programIconAtTheScreensDensity();
    void closedWhileTheMainWindowIsHiddenTheProgramRunsOn();

private:
    ProgramForms program_;
    TForm1* form_ = nullptr;
};

void TestAboutBox::init() {
    form_ = program_.start();
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

void TestAboutBox::cleanup() {
    program_.end();
    form_ = nullptr;
}

void TestAboutBox::shortcutOpensSameBoxWhereItWasLeft() {
    auto* field = form_->findChild<platform::SpinEdit*>("cislo");
    field->setText("41");
    const QPoint moved(37, 52);
    QList<QRect> frames;
    ModalCloser closer([&](QWidget* box) {
        frames << box->frameGeometry();
        box->move(moved);
        box->findChild<platform::FlatSpeedButton*>("SpeedButton1")->click();
    });

    for (int showing = 0; showing < 3; ++showing) {
        // The offscreen platform has no window manager to hand activation
        // back when the box closes.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }

    QCOMPARE(closer.seen().size(), 3);
    for (const ModalCloser::Seen& seen : closer.seen()) {
        QCOMPARE(seen.window, static_cast<QWidget*>(program_.aboutBox()));
        QCOMPARE(seen.title, QStringLiteral("About"));
    }
    const QRect screen = program_.aboutBox()->screen()->availableGeometry();
    const QPoint offCentre = frames[0].center() - screen.center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "first shown centred on the screen");
    QCOMPARE(frames[1].topLeft(), moved);
    QCOMPARE(frames[2].topLeft(), moved);
    QCOMPARE(program_.aboutBox()->size(), QSize(248, 144));
    // The main window is as it was.
    QCOMPARE(field->text(), QStringLiteral("41"));
    QCOMPARE(form_->windowTitle(), QString::fromUtf8(reference::ProgramTitle));
}

namespace {
enum class CloseBy { OkButton, EnterKey, TitleBar };
} // namespace

void TestAboutBox::okAndTitleBarCloseBothCancel_data() {
    QTest::addColumn<int>("by");
    QTest::newRow("O.K.") << int(CloseBy::OkButton);
    QTest::newRow("Enter, for O.K.") << int(CloseBy::EnterKey);
    QTest::newRow("title bar close") << int(CloseBy::TitleBar);
}

void TestAboutBox::okAndTitleBarCloseBothCancel() {
    QFETCH(int, by);
    bool enterClosed = false;
    ModalCloser closer([by, &enterClosed](QWidget* box) {
        auto* ok = box->findChild<platform::FlatSpeedButton*>("SpeedButton1");
        switch (CloseBy(by)) {
        case CloseBy::OkButton:
            ok->click();
            break;
        case CloseBy::EnterKey:
            // O.K. answers Enter as a dialog's default button does, without
            // taking the focus.
            QTest::keyClick(box, Qt::Key_Return);
            enterClosed = box->isHidden() && !ok->hasFocus();
            box->close(); // in case Enter did not
            break;
        case CloseBy::TitleBar:
            box->close();
            break;
        }
    });
    program_.aboutBox()->setResult(QDialog::Accepted);
    form_->findChild<QAction*>("About1")->trigger();
    QCOMPARE(closer.seen().size(), 1);
    QVERIFY(program_.aboutBox()->isHidden());
    QCOMPARE(program_.aboutBox()->result(), int(QDialog::Rejected));
    QCOMPARE(enterClosed, CloseBy(by) == CloseBy::EnterKey);
    QVERIFY(form_->isVisible());
}

void TestAboutBox::designedGeometry_data() {
    addGeometryColumns();
    // The product name, the copyright notice and the web address are not the
    // texts the box was designed with: their labels are as wide as their own
    // text (width -1 here) and must stay inside the panel.
    addControlRow("Panel1", 8, 8, 233, 97);
    addControlRow("ProgramIcon", 24, 16, 33, 33);
    addLabelRow("ProductName", 72, 16, -1, 13);
    addLabelRow("Version", 72, 32, 46, 13);
    addLabelRow("Copyright", 24, 56, -1, 13);
    addLabelRow("Label1", 24, 72, -1, 13);
    addControlRow("Panel2", 168, 110, 72, 30);
    addControlRow("SpeedButton1", 2, 2, 63, 22);
}

void TestAboutBox::designedGeometry() {
    checkDesignedGeometry(program_.aboutBox());
}

void TestAboutBox::titleBarButtons() {
    const Qt::WindowFlags flags = program_.aboutBox()->windowFlags();
    QVERIFY2(!flags.testFlag(Qt::WindowMinimizeButtonHint), "the about box has no minimise");
    QVERIFY2(!flags.testFlag(Qt::WindowMaximizeButtonHint), "the about box has no maximise");
    QVERIFY2(!flags.testFlag(Qt::WindowContextHelpButtonHint), "the about box has no help");
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
}

// Drawn for the screen's density: the "@2x" picture on a high-density screen
// (QT_SCALE_FACTOR=2 runs this case there), pixel for pixel.
void TestAboutBox::programIconAtTheScreensDensity() {
    const TAboutBox* box = program_.aboutBox();
    const auto pixels = [](QImage image) {
        image.setDevicePixelRatio(1);
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QString drawn = box->devicePixelRatio() > 1 ? ":/resources/program-icon@2x.png"
                                                      : ":/resources/program-icon.png";
    QCOMPARE(pixels(box->findChild<QLabel*>("ProgramIcon")->pixmap().toImage()),
             pixels(QImage(drawn)));
}

// A compositor's minimise may leave the main window hidden while the box is
// shown; the box is the main window's own, so closing it then is not the
// close of the program's last window.
void TestAboutBox::closedWhileTheMainWindowIsHiddenTheProgramRunsOn() {
    bool ranOn = false;
    QTimer::singleShot(0, form_, [&] {
        ModalCloser closer([&](QWidget* box) {
            form_->hide();
            box->close();
        });
        form_->findChild<QAction*>("About1")->trigger();
        QTimer::singleShot(500, form_, [&] {
            ranOn = true;
            form_->show();
            form_->close();
        });
    });
    bool timedOut = false;
    QTimer::singleShot(10000, form_, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY2(ranOn, "closing the about box ended the program");
}

QTEST_APPLESS_MAIN(TestAboutBox)

#include "tst_about_box.moc"
