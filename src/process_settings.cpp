#include "process_settings.h"

#include "platform/menu_glyph_style.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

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

} // namespace

void UseProcessSettings() {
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
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_sk"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}
