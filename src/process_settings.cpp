#include "process_settings.h"

#include "platform/accessibility.h"
#include "platform/menu_glyph_style.h"
#include "platform/simple_message_box.h"
#include "platform/window_guard.h"
#include "split/amount_split.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The forms are designed in Windows faces. Liberation Sans has the metrics
// of Arial, so 8-point texts keep within the widths they were laid out for.
struct FontSubstitution {
    const char* designed;
    const char* installed;
};

constexpr FontSubstitution FontSubstitutions[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
};

// glibc raises its threshold for mapping large blocks each time one is
// freed, so that later large blocks come from the heap and stay resident
// once freed: the field's text and layout after a long paste, say, would
// keep twice their size for good. A fixed threshold hands them back.
void returnLargeBlocksOnFree() {
#if defined(__GLIBC__)
    constexpr int LargeBlock = 128 * 1024; // glibc's own starting threshold
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
#endif
}

} // namespace

void useProcessSettings(QApplication& application) {
    returnLargeBlocksOnFree();
    // The desktop entry's id is the Wayland app id; X11 matches the entry by
    // the window class, which is the program's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KavloTrimesk"));
    QCoreApplication::setApplicationName(QStringLiteral("kavlotrimesk"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/program-icon.png")));
    platform::setMessageTitle(QString::fromUtf8(split::ProgramTitle));
    for (const auto& substitution : FontSubstitutions) {
        QFont::insertSubstitution(QString::fromLatin1(substitution.designed),
                                  QString::fromLatin1(substitution.installed));
    }
    // Menus and message boxes draw in the forms' face and size too, instead
    // of the desktop's own font, so that all the program shows is in one font.
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QApplication::setStyle(new platform::MenuGlyphStyle);
    // The program speaks Slovak whatever the locale, and so do Qt's own texts
    // (context menus, standard buttons). Without the translation they stay
    // English.
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_sk"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
    platform::installAccessibility();
    platform::guardWindows(application);
}
