// How the program's windows fit the desktop: the program's identity, the
// dialogs belong to the main window, one font throughout, Qt's own texts in Slovak, menu glyphs at
// the size they were drawn, and a main window no larger than the screens.
#include "form_test.h"
#include "modal_closer.h"
#include "platform/simple_message_box.h"
#include "platform/spin_edit.h"
#include "program_texts.h"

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
// 8 points are 8 × 96 / 72 = 10.67 pixels at that density, which rounds to 11.
constexpr int DesignedPixelSize = 11;

const QString Rejection = QString::fromUtf8(reference::RejectionMessage);

// Where the opaque pixels of `glyph` appear unchanged in `image`, if anywhere.
std::optional<QPoint> findExactly(const QImage& image, const QImage& glyph) {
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

private slots:
    void initTestCase();
    void cleanupTestCase();

    void identityOnTheDesktop();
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
    ProgramForms program_;
    // Set by initTestCase() from `program`, and used by the later slots without a null check.
    TForm1* form_ = nullptr;
};

void TestWindowManners::initTestCase() {
    form_ = program_.start();
    // Off the screen's centre, so that centring on it would show.
    form_->move(10, 10);
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

void TestWindowManners::cleanupTestCase() {
    program_.end();
}

// The desktop entry's id is the Wayland app id and the program's name the
// X11 window class; the windows show the program's icon.
void TestWindowManners::identityOnTheDesktop() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.KavloTrimesk"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("kavlotrimesk"));
    // Images of different formats compare as unequal even when they look the same, so both sides
    // are converted to one format. The icon is asked for at the picture's own size and at ratio
    // 1.0, which keeps scaling out of the comparison.
    const QImage icon = QImage(QStringLiteral(":/resources/program-icon.png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(form_->windowIcon().pixmap(icon.size(), 1.0).toImage().convertToFormat(icon.format()),
             icon);
}

void TestWindowManners::dialogsBelongToTheMainWindow() {
    TAboutBox* aboutBox = program_.aboutBox();
    QVERIFY(aboutBox != nullptr);
    QCOMPARE(aboutBox->parentWidget(), static_cast<QWidget*>(form_));
    QVERIFY(aboutBox->isWindow());

    // Qt would make a parentless dialog transient for whichever window is
    // active; the dialogs are the main window's own.
    QList<QWidget*> parents;
    QList<QWindow*> transientParents;
    ModalCloser closer([&](QWidget* box) {
        parents << box->parentWidget();
        transientParents << box->windowHandle()->transientParent();
        box->close();
    });
    form_->findChild<QAction*>("About1")->trigger();
    form_->findChild<platform::SpinEdit*>("cislo")->setText(QStringLiteral("1000000001"));
    form_->findChild<QAbstractButton*>("Button1")->click();
    QCOMPARE(closer.seen().size(), 2);
    QCOMPARE(parents, (QList<QWidget*>{form_, form_}));
    QCOMPARE(transientParents, (QList<QWindow*>{form_->windowHandle(), form_->windowHandle()}));
    QCOMPARE(closer.seen()[1].text, Rejection);
}

void TestWindowManners::messageBoxCentredOnTheScreen() {
    QRect frame;
    ModalCloser closer([&](QWidget* box) {
        frame = box->frameGeometry();
        box->close();
    });
    platform::showSimpleMessage(form_, Rejection);
    QCOMPARE(closer.seen().size(), 1);
    // The frame counts the title bar and borders as well, so it is the box as the user sees it
    // that has to be centred. One pixel either way is allowed because an even width or height has
    // no middle pixel and QRect::center() rounds.
    const QPoint offCentre = frame.center() - form_->screen()->availableGeometry().center();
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
    // QFontInfo tells which font was really found, whereas QFont::family() would just repeat the
    // name asked for.
    QCOMPARE(QFontInfo(font).family(), DesignedFamily);
}

void TestWindowManners::oneFontThroughout() {
    QList<QPair<QString, QFontInfo>> fonts;
    fonts.append({"form", QFontInfo(form_->findChild<QLabel*>("Label2")->font())});
    fonts.append({"white label", QFontInfo(form_->findChild<QLabel*>("Label1")->font())});
    fonts.append(
        {"about box", QFontInfo(program_.aboutBox()->findChild<QLabel*>("Version")->font())});
    fonts.append({"menu bar", QFontInfo(form_->findChild<QMenuBar*>("MainMenu1")->font())});
    fonts.append({"menu", QFontInfo(form_->findChild<QMenu*>("Program1")->font())});
    ModalCloser closer([&](QWidget* box) {
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == Rejection) {
                fonts.append({"message box", QFontInfo(label->font())});
            }
        }
        box->close();
    });
    platform::showSimpleMessage(form_, Rejection);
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
    auto* field = form_->findChild<platform::SpinEdit*>("cislo");
    // createStandardContextMenu() hands the menu over to its caller, so it is deleted here.
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt puts the shortcut behind a tab in the action's text; only the part before it is
            // kept, so that "&Späť", a tab and "Ctrl+Z" give "&Späť".
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    QCOMPARE(texts, (QStringList{"&Späť", "Zn&ovu", "Vys&trihnúť", "&Kopírovať", "V&ložiť",
                                 "Odstrániť", "Vybrať všetko"}));
}

void TestWindowManners::menuGlyphsAtTheirDrawnSize_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");

    // The two pictures differ in size, and one is not square, so drawing both at a common icon
    // size would alter at least one of them.
    QTest::newRow("About") << ":/resources/glyph-about.png" << QSize(16, 16);
    QTest::newRow("Skončiť") << ":/resources/glyph-exit.png" << QSize(24, 22);
}

void TestWindowManners::menuGlyphsAtTheirDrawnSize() {
    QFETCH(QString, picture);
    QFETCH(QSize, size);

    const QImage glyph(picture);
    QCOMPARE(glyph.size(), size);
    auto* menu = form_->findChild<QMenu*>("Program1");
    menu->popup(form_->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QImage shown = menu->grab().toImage();
    menu->hide();
    QVERIFY2(findExactly(shown, glyph).has_value(),
             "the glyph is not in the menu pixel for pixel at its own size");
}

void TestWindowManners::mainWindowNoLargerThanTheScreens() {
    // Grows from an empty rectangle to the one that encloses all screens, so two screens of 1920 ×
    // 1080 side by side give 3840 × 1080.
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens |= screen->geometry();
    }
    const QSize before = form_->size();
    form_->resize(30000, 30000);
    QVERIFY(form_->width() <= screens.width());
    QVERIFY(form_->height() <= screens.height());
    // Without this check a form that ignored resizing altogether would pass the two above.
    QVERIFY(form_->width() > before.width());
    // The limit must not stand in the way of ordinary sizes, so going back has to give exactly the
    // size from before.
    form_->resize(before);
    QCOMPARE(form_->size(), before);
}

// This macro creates no application object. The one the widgets need comes with `program`, and Qt
// allows only one at a time.
QTEST_APPLESS_MAIN(TestWindowManners)

#include "tst_window_manners.moc"
