#include "form_test.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/spin_edit.h"

#include <QScreen>
#include <QTest>

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcutOpensSameBoxWhereItWasLeft();
    void okAndTitleBarCloseBothCancel_data();
    void okAndTitleBarCloseBothCancel();

private:
    TForm1* form = nullptr;
};

void TestAboutBox::init() {
    form = CreateForms();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TestAboutBox::cleanup() {
    DestroyForms(form);
}

void TestAboutBox::shortcutOpensSameBoxWhereItWasLeft() {
    auto* field = form->findChild<platform::SpinEdit*>("cislo");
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
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }

    QCOMPARE(closer.seen().size(), 3);
    for (const ModalCloser::Seen& seen : closer.seen()) {
        QCOMPARE(seen.Window, static_cast<QWidget*>(AboutBox));
        QCOMPARE(seen.Title, QStringLiteral("About"));
    }
    const QRect screen = AboutBox->screen()->availableGeometry();
    const QPoint offCentre = frames[0].center() - screen.center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "first shown centred on the screen");
    QCOMPARE(frames[1].topLeft(), moved);
    QCOMPARE(frames[2].topLeft(), moved);
    QCOMPARE(AboutBox->size(), QSize(248, 144));
    // The main window is as it was.
    QCOMPARE(field->text(), QStringLiteral("41"));
    QCOMPARE(form->windowTitle(), QStringLiteral("KavloTRIMESK 1.0"));
}

void TestAboutBox::okAndTitleBarCloseBothCancel_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("O.K.") << true;
    QTest::newRow("title bar close") << false;
}

void TestAboutBox::okAndTitleBarCloseBothCancel() {
    QFETCH(bool, byButton);
    ModalCloser closer([byButton](QWidget* box) {
        if (byButton) {
            box->findChild<platform::FlatSpeedButton*>("SpeedButton1")->click();
        } else {
            box->close();
        }
    });
    AboutBox->setResult(QDialog::Accepted);
    form->findChild<QAction*>("About1")->trigger();
    QCOMPARE(closer.seen().size(), 1);
    QVERIFY(AboutBox->isHidden());
    QCOMPARE(AboutBox->result(), int(QDialog::Rejected));
    QVERIFY(form->isVisible());
}

int main(int argc, char* argv[]) {
    return RunFormTest<TestAboutBox>(argc, argv);
}

#include "tst_about_box.moc"
