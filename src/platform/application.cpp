#include "platform/application.h"

#include "platform/window_state_refusal.h"

#include <QEvent>
#include <QFont>
#include <QTimer>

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

} // namespace

Application::Application(int& argc, char** argv) : qtApplication_(argc, argv) {
    // Other windows, hidden or not, must not keep the program alive once the
    // main form is closed; MainFormWatch ends the loop instead.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    // Qt's own Wayland title bars offer maximise and minimise whatever the
    // window flags say.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        refuseUnofferedWindowStates(qtApplication_);
    }
}

Application::~Application() {
    // Forms go before the Qt application, last created first.
    while (!forms_.empty()) {
        delete forms_.back().data();
        forms_.pop_back();
    }
}

void Application::setTitle(const QString& title) {
    TitleStorage() = title;
}

QString Application::title() {
    return TitleStorage();
}

QWidget* Application::mainForm() const {
    return forms_.empty() ? nullptr : forms_.front().data();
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
    forms_.emplace_back(form.release());
}

} // namespace platform
