#include "platform/application.h"

#include "platform/menu_glyph_style.h"
#include "platform/window_state_refusal.h"

#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {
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

void InstallFontSubstitutions() {
    for (const auto& substitution : FontSubstitutions) {
        QFont::insertSubstitution(QString::fromLatin1(substitution.designed),
                                  QString::fromLatin1(substitution.installed));
    }
}

// The face and size the forms are designed in. Menus and message boxes draw
// in it too, instead of the desktop's own font, so that all the program shows
// is in one font.
QFont DesignedFont() {
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

Application*& Current() {
    static Application* current = nullptr;
    return current;
}

QString& TitleStorage() {
    static QString title;
    return title;
}

// Ends the event loop once the main form has actually closed. The check runs
// after the close event has been handled, so a form that refuses to close
// keeps the program running.
class MainFormWatch : public QObject {
public:
    explicit MainFormWatch(QWidget* form) : form_(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                if (form_ == nullptr || form_->isHidden()) {
                    QCoreApplication::quit();
                }
            });
        }
        return false;
    }

private:
    QPointer<QWidget> form_;
};

// Keeps a form from growing beyond what the screens can show together: the
// window system would otherwise let a resize request of any size through, and
// the form's backing store would grow with it.
class ScreenLimit : public QObject {
public:
    explicit ScreenLimit(QWidget* form) : form_(form) {
        connect(qApp, &QGuiApplication::screenAdded, this, &ScreenLimit::watch);
        connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenLimit::apply,
                Qt::QueuedConnection);
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
    }

private:
    void watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &ScreenLimit::apply);
        apply();
    }

    void apply() {
        QRect screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens |= screen->geometry();
        }
        if (form_ != nullptr && !screens.isEmpty()) {
            form_->setMaximumSize(screens.size());
        }
    }

    QPointer<QWidget> form_;
};

// glibc raises its threshold for mapping large blocks each time one is
// freed, so that later large blocks come from the heap and stay resident
// once freed: the field's text and layout after a long paste, say, would
// keep twice their size for good. A fixed threshold hands them back.
void ReturnLargeBlocksOnFree() {
#if defined(__GLIBC__)
    constexpr int LargeBlock = 128 * 1024; // glibc's own starting threshold
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
#endif
}

} // namespace

Application::Application(int& argc, char** argv) : qtApplication_(argc, argv) {
    ReturnLargeBlocksOnFree();
    Current() = this;
    // Other windows, hidden or not, must not keep the program alive once the
    // main form is closed; MainFormWatch ends the loop instead.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    QApplication::setFont(DesignedFont());
    QApplication::setStyle(new MenuGlyphStyle);
    // The program speaks Slovak whatever the locale, and so do Qt's own texts
    // (context menus, standard buttons). Without the translation they stay
    // English.
    if (qtTranslator_.load(QStringLiteral("qtbase_sk"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTranslator_);
    }
    // Window managers and Qt's own Wayland title bars maximise and minimise
    // whatever the window flags say.
    refuseUnofferedWindowStates(qtApplication_);
}

Application::~Application() {
    // Forms go before the Qt application, last created first.
    while (!forms_.empty()) {
        delete forms_.back().data();
        forms_.pop_back();
    }
    Current() = nullptr;
}

void Application::setTitle(const QString& title) {
    TitleStorage() = title;
}

QString Application::title() {
    return TitleStorage();
}

QWidget* Application::mainForm() {
    const Application* current = Current();
    return current == nullptr || current->forms_.empty() ? nullptr : current->forms_.front().data();
}

int Application::run() {
    if (QWidget* form = mainForm()) {
        mainFormWatch_ = std::make_unique<MainFormWatch>(form);
        form->show();
        QApplication::exec();
    }
    mainFormWatch_.reset();
    return 0;
}

void Application::adopt(std::unique_ptr<QWidget> form) {
    if (QWidget* main = mainForm()) {
        form->setParent(main, form->windowFlags() | Qt::Window);
    } else {
        screenLimit_ = std::make_unique<ScreenLimit>(form.get());
    }
    forms_.emplace_back(form.release());
}

} // namespace platform
