// The program's own main, run in the test: what it sets for the whole process
// is in place once the main window shows, and closing the main window ends
// it with 0.
#include "about.h"
#include "platform/application.h"
#include "platform/menu_glyph_style.h"
#include "process_settings.h"
#include "program_texts.h"
#include "telo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QIcon>
#include <QTest>
#include <QTimer>

#define main ProgramMain
#include "main.cpp"
#undef main

namespace {

struct Seen {
    QString Title;
    QString Caption;
    QString FontFamily;
    qreal FontPoints = 0;
    bool GlyphStyle = false;
    QString QtUndoText;
    QString DesktopFileName;
    bool MainWindowShown = false;
    bool StillRunning = false;
};
Seen seen;

// Runs inside the application object's construction, before main goes on:
// the first turn of the event loop looks, then closes the main window as its
// title bar's close button would.
void LookOnceRunning() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        seen.Title = platform::Application::title();
        seen.Caption = Form1->windowTitle();
        seen.FontFamily = QFontInfo(QApplication::font()).family();
        seen.FontPoints = QApplication::font().pointSizeF();
        seen.GlyphStyle = qobject_cast<platform::MenuGlyphStyle*>(QApplication::style()) != nullptr;
        seen.QtUndoText = QCoreApplication::translate("QLineEdit", "&Undo");
        seen.DesktopFileName = QGuiApplication::desktopFileName();
        seen.MainWindowShown = Form1->isVisible();
        QCloseEvent close;
        QApplication::sendEvent(Form1->windowHandle(), &close);
    });
    // Far more than a closing takes, however busy the machine.
    QTimer::singleShot(60000, QCoreApplication::instance(), [] {
        seen.StillRunning = true;
        QCoreApplication::exit(1);
    });
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void mainSetsUpTheProcessAndEndsWithZero();
};

void TestStartUp::mainSetsUpTheProcessAndEndsWithZero() {
    qAddPreRoutine(LookOnceRunning);
    int argc = 1;
    char programName[] = "kavlotrimesk";
    char* argv[] = {programName, nullptr};

    QCOMPARE(ProgramMain(argc, argv), 0);
    QVERIFY2(!seen.StillRunning, "closing the main window did not end the program");
    QVERIFY(seen.MainWindowShown);
    QCOMPARE(seen.Title, QString::fromUtf8(reference::ProgramTitle));
    QCOMPARE(seen.Caption, QString::fromUtf8(reference::ProgramTitle));
    QCOMPARE(seen.FontFamily, QStringLiteral("Liberation Sans"));
    QCOMPARE(seen.FontPoints, 8.0);
    QVERIFY2(seen.GlyphStyle, "menu glyphs drawn by the program's style");
    QCOMPARE(seen.QtUndoText, QStringLiteral("&Späť"));
    QCOMPARE(seen.DesktopFileName, QStringLiteral("org.example.KavloTrimesk"));
}

QTEST_APPLESS_MAIN(TestStartUp)
#include "tst_start_up.moc"
