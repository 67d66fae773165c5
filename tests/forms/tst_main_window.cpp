#include "form_test.h"
#include "modal_closer.h"
#include "platform/flat_speed_button.h"
#include "platform/label.h"
#include "platform/spin_edit.h"

#include <QAccessible>
#include <QAction>
#include <QMessageBox>
#include <QTest>

namespace {

const QString StartTitle = QStringLiteral("KavloTRIMESK 1.0");
const QString Rejection = QStringLiteral("Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!");
const QStringList CountNames = {"c5000", "c1000", "c500", "c200", "c100", "c50",
                                "c20",   "c10",   "c5",   "c2",   "c1"};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpState();
    void acceptedSplit_data();
    void acceptedSplit();
    void rejectionKeepsLastResult_data();
    void rejectionKeepsLastResult();
    void enterDoesNotSplit();
    void steppingDoesNotSplit();
    void countsReadWithTheirRows();
    void screenReaderSees_data();
    void screenReaderSees();
    void onlyTheFieldTakesFocus();
    void exitShortcutWinsOverField();
    void closeMenuItemClosesWindow();

private:
    platform::SpinEdit* field() const { return form->findChild<platform::SpinEdit*>("cislo"); }
    QStringList counts() const;
    void enterAmount(const QString& text);
    QList<ModalCloser::Seen> clickSplit();

    TForm1* form = nullptr;
};

void TestMainWindow::init() {
    form = CreateForms();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TestMainWindow::cleanup() {
    DestroyForms(form);
}

QStringList TestMainWindow::counts() const {
    QStringList texts;
    for (const QString& name : CountNames) {
        texts << form->findChild<platform::Label*>(name)->text();
    }
    return texts;
}

void TestMainWindow::enterAmount(const QString& text) {
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    // Typing would refuse some of the characters these cases need.
    field()->insert(text);
}

QList<ModalCloser::Seen> TestMainWindow::clickSplit() {
    ModalCloser closer;
    QTest::mouseClick(form->findChild<platform::FlatSpeedButton*>("Button1"), Qt::LeftButton);
    return closer.seen();
}

void TestMainWindow::startUpState() {
    QCOMPARE(form->windowTitle(), StartTitle);
    QCOMPARE(field()->text(), QStringLiteral("0"));
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
    QCOMPARE(form->pos(), QPoint(202, 125));
    QCOMPARE(form->centralWidget()->size(), QSize(443, 252));
    QVERIFY(field()->hasFocus());
    // Typing replaces the "0" at once.
    QCOMPARE(field()->selectedText(), QStringLiteral("0"));
}

void TestMainWindow::acceptedSplit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("counts");

    QTest::newRow("7389") << "7389"
                          << "KavloTRIMESK 1.0 - číslo 7389"
                          << QStringList{"1", "2", "0", "1", "1", "1", "1", "1", "1", "2", "0"};
    QTest::newRow("maximum") << "1000000000"
                             << "KavloTRIMESK 1.0 - číslo 1000000000"
                             << QStringList{"200000", "0", "0", "0", "0", "0",
                                            "0",      "0", "0", "0", "0"};
    QTest::newRow("plus sign") << "+5"
                               << "KavloTRIMESK 1.0 - číslo 5"
                               << QStringList{"0", "0", "0", "0", "0", "0",
                                              "0", "0", "1", "0", "0"};
    QTest::newRow("hexadecimal") << "$10"
                                 << "KavloTRIMESK 1.0 - číslo 16"
                                 << QStringList{"0", "0", "0", "0", "0", "0",
                                                "0", "1", "1", "0", "1"};
    const QStringList zeros(CountNames.size(), QStringLiteral("0"));
    const QString zeroTitle = QStringLiteral("KavloTRIMESK 1.0 - číslo 0");
    QTest::newRow("empty reads as 0") << "" << zeroTitle << zeros;
    QTest::newRow("lone minus reads as 0") << "-" << zeroTitle << zeros;
    QTest::newRow("decimal separator reads as 0") << "12,5" << zeroTitle << zeros;
}

void TestMainWindow::acceptedSplit() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, counts);

    enterAmount(text);
    QCOMPARE(clickSplit().size(), 0);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(this->counts(), counts);
    QCOMPARE(field()->text(), text); // the program never rewrites the field
    // The kept result agrees with what is shown.
    for (std::size_t row = 0; row < split::DenominationCount; ++row) {
        QCOMPARE(QString::number(form->LastResult().Counts[row]), counts[qsizetype(row)]);
    }
    QCOMPARE(form->LastResult().Remaining, 0);
}

void TestMainWindow::rejectionKeepsLastResult_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("one past maximum") << "1000000001";
    QTest::newRow("negative") << "-5";
    QTest::newRow("within 32 bits") << "2000000000";
    QTest::newRow("beyond 32 bits") << "9999999999";
    QTest::newRow("pasted beyond 32 bits") << "-99999999999";
}

void TestMainWindow::rejectionKeepsLastResult() {
    QFETCH(QString, text);

    enterAmount("7389");
    clickSplit();
    const QString title = form->windowTitle();
    const QStringList before = counts();
    const split::TSplitResult kept = form->LastResult();

    enterAmount(text);
    const QList<ModalCloser::Seen> seen = clickSplit();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].Title, StartTitle);
    QCOMPARE(seen[0].Text, Rejection);
    QCOMPARE(seen[0].Icon, std::optional(QMessageBox::NoIcon));
    QCOMPARE(seen[0].Buttons.size(), 1);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(counts(), before);
    QCOMPARE(form->LastResult(), kept);
}

void TestMainWindow::enterDoesNotSplit() {
    enterAmount("7389");
    ModalCloser closer;
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form->windowTitle(), StartTitle);
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
    QCOMPARE(closer.seen().size(), 0);
}

void TestMainWindow::steppingDoesNotSplit() {
    enterAmount("41");
    QTest::keyClick(field(), Qt::Key_Up);
    QCOMPARE(field()->text(), QStringLiteral("42"));
    QCOMPARE(form->windowTitle(), StartTitle);
    QCOMPARE(counts(), QStringList(CountNames.size(), QStringLiteral("0")));
}

void TestMainWindow::countsReadWithTheirRows() {
    enterAmount("7389");
    clickSplit();
    QCOMPARE(form->findChild<platform::Label*>("c5000")->accessibleName(),
             QStringLiteral("Päťtisíckorunáčky: 1"));
    QCOMPARE(form->findChild<platform::Label*>("c2")->accessibleName(),
             QStringLiteral("Dvojkorunáčky: 2"));
    QCOMPARE(form->findChild<platform::Label*>("c1")->accessibleName(),
             QStringLiteral("Korunáčky: 0"));
}

void TestMainWindow::screenReaderSees_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");

    QTest::newRow("field") << "cislo" << QAccessible::EditableText
                           << "Suma v Sk (Slovenských korunách)" << true;
    QTest::newRow("button") << "Button1" << QAccessible::Button << "ROZDELIŤ SUMU" << true;
    QTest::newRow("first count") << "c5000" << QAccessible::StaticText << "Päťtisíckorunáčky: 1"
                                 << false;
    QTest::newRow("last count") << "c1" << QAccessible::StaticText << "Korunáčky: 0" << false;
    QTest::newRow("about box") << "TAboutBox" << QAccessible::Dialog << "About" << true;
}

void TestMainWindow::screenReaderSees() {
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(bool, described);

    enterAmount("7389");
    clickSplit();
    QWidget* widget =
        object == AboutBox->objectName() ? AboutBox : form->findChild<QWidget*>(object);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(!accessible->text(QAccessible::Description).isEmpty(), described);
}

void TestMainWindow::onlyTheFieldTakesFocus() {
    QList<QWidget*> focusable;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(form)) {
            focusable << widget;
        }
    }
    QCOMPARE(focusable, QList<QWidget*>{field()});
    QTest::keyClick(field(), Qt::Key_Tab);
    QVERIFY(field()->hasFocus());
}

void TestMainWindow::exitShortcutWinsOverField() {
    QVERIFY(field()->hasFocus());
    QTest::keyClick(field(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(!form->isVisible());
}

void TestMainWindow::closeMenuItemClosesWindow() {
    form->findChild<QAction*>("Skoni1")->trigger();
    QTRY_VERIFY(!form->isVisible());
}

int main(int argc, char* argv[]) {
    return RunFormTest<TestMainWindow>(argc, argv);
}
#include "tst_main_window.moc"
