// How the program's windows fit the desktop: the dialogs belong to the main
// window, one font throughout, Qt's own texts in Slovak, menu glyphs at the
// size they were drawn, and a main window no larger than the screens.
#include "about.h"
#include "modal_closer.h"
#include "platform/application.h"
#include "platform/simple_message_box.h"
#include "platform/spin_edit.h"
#include "process_settings.h"
#include "program_texts.h"
#include "telo.h"

#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// The designed face, 8 points at 96 pixels per inch, as Liberation Sans draws it.
const QString DesignedFamily = QStringLiteral("Liberation Sans");
constexpr int DesignedPixelSize = 11;

const QString Rejection = QString::fromUtf8(reference::RejectionMessage);

// Where the opaque pixels of `glyph` appear unchanged in `image`, if anywhere.
std::optional<QPoint> FindExactly(const QImage& image, const QImage& glyph) {
    for (int y = 0; y + glyph.height() <= image.height(); ++y) {
        for (int x = 0; x + glyph.width() <= image.width(); ++x) {
            bool same = true;
            for (int gy = 0; same && gy < glyph.height(); ++gy) {
                for (int gx = 0; same && gx < glyph.width(); ++gx) {
                    const QRgb pixel = glyph.pixel(gx, gy);
                    same = qAlpha(pixel) < 255 ||
                           (image.pixel(x + gx, y + gy) & 0xffffff) == (pixel & 0xffffff);
                }
            }
            if (same) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

} // namespace

class TestWindowManners : public QObject {
    Q_OBJECT

public:
    explicit TestWindowManners(platform::Application& application) : application_(application) {}

private slots:
    void initTestCase();

    void dialogsBelongToTheMainWindow();
    void messageBoxCentredOnTheScreen();
    void designedFacesDrawnInLiberationSans_data();
    void designedFacesDrawnInLiberationSans();
    void oneFontThroughout();
    void qtTextsAreSlovak();
    void menuGlyphsAtTheirDrawnSize_data();
    void menuGlyphsAtTheirDrawnSize();
    void mainWindowNoLargerThanTheScreens();

private:
    platform::Application& application_;
};

void TestWindowManners::initTestCase() {
    // As the program starts: the main form first, then the about box.
    application_.createForm(Form1);
    application_.createForm(AboutBox);
    // Off the screen's centre, so that centring on it would show.
    Form1->move(10, 10);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void TestWindowManners::dialogsBelongToTheMainWindow() {
    QCOMPARE(AboutBox->parentWidget(), static_cast<QWidget*>(Form1));
    QVERIFY(AboutBox->isWindow());

    // Qt would make a parentless dialog transient for whichever window is
    // active; the dialogs are the main window's own.
    QList<QWidget*> parents;
    QList<QWindow*> transientParents;
    ModalCloser closer([&](QWidget* box) {
        parents << box->parentWidget();
        transientParents << box->windowHandle()->transientParent();
        box->close();
    });
    Form1->findChild<QAction*>("About1")->trigger();
    platform::showSimpleMessage(Rejection);
    QCOMPARE(closer.seen().size(), 2);
    QCOMPARE(parents, (QList<QWidget*>{Form1, Form1}));
    QCOMPARE(transientParents, (QList<QWindow*>{Form1->windowHandle(), Form1->windowHandle()}));
}

void TestWindowManners::messageBoxCentredOnTheScreen() {
    QRect frame;
    ModalCloser closer([&](QWidget* box) {
        frame = box->frameGeometry();
        box->close();
    });
    platform::showSimpleMessage(Rejection);
    QCOMPARE(closer.seen().size(), 1);
    const QPoint offCentre = frame.center() - Form1->screen()->availableGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("the box's frame %1,%2 %3×%4 is off centre by %5,%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(offCentre.x())
                            .arg(offCentre.y())));
}

void TestWindowManners::designedFacesDrawnInLiberationSans_data() {
    QTest::addColumn<QString>("designed");

    QTest::newRow("MS Sans Serif") << "MS Sans Serif";
    QTest::newRow("Arial") << "Arial";
}

void TestWindowManners::designedFacesDrawnInLiberationSans() {
    QFETCH(QString, designed);

    QFont font(designed);
    font.setPixelSize(DesignedPixelSize);
    QCOMPARE(QFontInfo(font).family(), DesignedFamily);
}

void TestWindowManners::oneFontThroughout() {
    QList<QPair<QString, QFontInfo>> fonts;
    fonts.append({"form", QFontInfo(Form1->findChild<QLabel*>("Label2")->font())});
    fonts.append({"white label", QFontInfo(Form1->findChild<QLabel*>("Label1")->font())});
    fonts.append({"about box", QFontInfo(AboutBox->findChild<QLabel*>("Version")->font())});
    fonts.append({"menu bar", QFontInfo(Form1->findChild<QMenuBar*>("MainMenu1")->font())});
    fonts.append({"menu", QFontInfo(Form1->findChild<QMenu*>("Program1")->font())});
    ModalCloser closer([&](QWidget* box) {
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == Rejection) {
                fonts.append({"message box", QFontInfo(label->font())});
            }
        }
        box->close();
    });
    platform::showSimpleMessage(Rejection);
    QCOMPARE(fonts.size(), 6);
    for (const auto& [where, font] : fonts) {
        QCOMPARE(where + QLatin1Char(' ') + font.family(),
                 where + QLatin1Char(' ') + DesignedFamily);
        QCOMPARE(where + QLatin1Char(' ') + QString::number(font.pixelSize()),
                 where + QLatin1Char(' ') + QString::number(DesignedPixelSize));
    }
}

void TestWindowManners::qtTextsAreSlovak() {
    // Whatever the locale says, Qt's own texts are the Slovak ones.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* field = Form1->findChild<platform::SpinEdit*>("cislo");
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    QCOMPARE(texts, (QStringList{"&Späť", "Zn&ovu", "Vys&trihnúť", "&Kopírovať", "V&ložiť",
                                 "Odstrániť", "Vybrať všetko"}));
}

void TestWindowManners::menuGlyphsAtTheirDrawnSize_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");

    QTest::newRow("About") << ":/resources/glyph-about.png" << QSize(16, 16);
    QTest::newRow("Skončiť") << ":/resources/glyph-exit.png" << QSize(24, 22);
}

void TestWindowManners::menuGlyphsAtTheirDrawnSize() {
    QFETCH(QString, picture);
    QFETCH(QSize, size);

    const QImage glyph(picture);
    QCOMPARE(glyph.size(), size);
    auto* menu = Form1->findChild<QMenu*>("Program1");
    menu->popup(Form1->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QImage shown = menu->grab().toImage();
    menu->hide();
    QVERIFY2(FindExactly(shown, glyph).has_value(),
             "the glyph is not in the menu pixel for pixel at its own size");
}

void TestWindowManners::mainWindowNoLargerThanTheScreens() {
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens |= screen->geometry();
    }
    const QSize before = Form1->size();
    Form1->resize(30000, 30000);
    QVERIFY(Form1->width() <= screens.width());
    QVERIFY(Form1->height() <= screens.height());
    QVERIFY(Form1->width() > before.width());
    Form1->resize(before);
    QCOMPARE(Form1->size(), before);
}

int main(int argc, char* argv[]) {
    platform::Application application(argc, argv);
    UseProcessSettings();
    application.setTitle(QString::fromUtf8(reference::ProgramTitle));
    TestWindowManners test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_manners.moc"
