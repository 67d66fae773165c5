// The program's own main, run in the test: what it sets for the whole process
// is in place once the main window shows; closing the main window ends it
// with 0, and whatever else ends the event loop gives main its exit code.
#include "platform/menu_glyph_style.h"
#include "program_texts.h"
#include "telo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QIcon>
#include <QTest>
#include <QTimer>

#define main programMain
#include "main.cpp"
#undef main

namespace {

// How the running program is ended: by closing its main window as the title
// bar's close button would, or by ending the event loop with this code.
constexpr int ByClosing = -1;
int ending = ByClosing;

struct Seen {
    QString caption;
    QString fontFamily;
    qreal fontPoints = 0;
    bool glyphStyle = false;
    QString qtUndoText;
    QString desktopFileName;
    QString applicationName;
    bool mainWindowShown = false;
    bool stillRunning = false;
};
Seen seen;

TForm1* mainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm1*>(window)) {
            return form;
        }
    }
    return nullptr;
}

// Runs inside the application object's construction, before main goes on:
// the first turn of the event loop looks, then ends the program.
void lookOnceRunning() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        TForm1* form = mainWindow();
        if (form == nullptr) {
            QCoreApplication::exit(2);
            return;
        }
        seen.caption = form->windowTitle();
        seen.fontFamily = QFontInfo(QApplication::font()).family();
        seen.fontPoints = QApplication::font().pointSizeF();
        seen.glyphStyle = qobject_cast<platform::MenuGlyphStyle*>(QApplication::style()) != nullptr;
        seen.qtUndoText = QCoreApplication::translate("QLineEdit", "&Undo");
        seen.desktopFileName = QGuiApplication::desktopFileName();
        seen.applicationName = QCoreApplication::applicationName();
        seen.mainWindowShown = form->isVisible();
        if (ending == ByClosing) {
            QCloseEvent close;
            QApplication::sendEvent(form->windowHandle(), &close);
        } else {
            QCoreApplication::exit(ending);
        }
    });
    // Far more than a closing takes, however busy the machine.
    QTimer::singleShot(60000, QCoreApplication::instance(), [] {
        seen.stillRunning = true;
        QCoreApplication::exit(1);
    });
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainSetsUpTheProcessAndEnds_data();
    void mainSetsUpTheProcessAndEnds();
};

void TestStartUp::initTestCase() {
    // Runs at each construction of an application object from now on.
    qAddPreRoutine(lookOnceRunning);
}

void TestStartUp::mainSetsUpTheProcessAndEnds_data() {
    QTest::addColumn<int>("endedBy");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("main window closed") << ByClosing << 0;
    QTest::newRow("event loop ended with 3") << 3 << 3;
}

void TestStartUp::mainSetsUpTheProcessAndEnds() {
    QFETCH(int, endedBy);
    QFETCH(int, exitCode);
    ending = endedBy;
    seen = Seen{};
    int argc = 1;
    char programName[] = "kavlotrimesk";
    char* argv[] = {programName, nullptr};

    QCOMPARE(programMain(argc, argv), exitCode);
    QVERIFY2(!seen.stillRunning, "the program did not end");
    QVERIFY(seen.mainWindowShown);
    QCOMPARE(seen.caption, QString::fromUtf8(reference::ProgramTitle));
    QCOMPARE(seen.fontFamily, QStringLiteral("Liberation Sans"));
    QCOMPARE(seen.fontPoints, 8.0);
    QVERIFY2(seen.glyphStyle, "menu glyphs drawn by the program's style");
    QCOMPARE(seen.qtUndoText, QStringLiteral("&Späť"));
    QCOMPARE(seen.desktopFileName, QStringLiteral("org.example.KavloTrimesk"));
    QCOMPARE(seen.applicationName, QStringLiteral("kavlotrimesk"));
}

QTEST_APPLESS_MAIN(TestStartUp)
#include "tst_start_up.moc"
