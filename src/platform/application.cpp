#include "platform/application.h"

#include "platform/accessibility.h"
#include "platform/window_guard.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {
namespace {

Application*& Current() {
    static Application* current = nullptr;
    return current;
}

QString& TitleStorage() {
    static QString title;
    return title;
}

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
    installAccessibility();
    guardWindows(qtApplication_);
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

// Qt ends the loop when the last primary window closes. The main form is the
// only one: the other forms are its own windows, which neither keep the
// program alive, hidden or shown, nor end it when they close.
int Application::run() {
    if (QWidget* form = mainForm()) {
        form->show();
        QApplication::exec();
    }
    return 0;
}

void Application::adopt(std::unique_ptr<QWidget> form) {
    if (QWidget* main = mainForm()) {
        form->setParent(main, form->windowFlags() | Qt::Window);
    }
    forms_.emplace_back(form.release());
}

} // namespace platform
