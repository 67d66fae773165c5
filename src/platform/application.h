// The application object: the Qt application, its title, the forms it owns
// and the event loop that ends when the main form closes.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {

class Application {
public:
    Application(int& argc, char** argv);
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The title is the caption of message boxes. It is deliberately not
    // Qt's application display name, which Qt would append to every window
    // title.
    void setTitle(const QString& title);
    static QString title();

    // Creates a hidden form that the application owns until it ends. The
    // first form created becomes the main form; later forms are its own
    // windows (transient for it), so that window managers stack, minimise and
    // restore them together with it.
    template <class Form> void createForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        adopt(std::move(form));
    }

    // The main form of the running application object, if any.
    static QWidget* mainForm();

    // Shows the main form and runs the event loop until the main form has
    // been closed, by whatever route. Returns 0.
    int run();

private:
    void adopt(std::unique_ptr<QWidget> form);

    QApplication qtApplication_;
    // Guarded, in case a form is deleted early (for example on close).
    std::vector<QPointer<QWidget>> forms_;
};

} // namespace platform
