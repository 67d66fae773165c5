// A fixed-size dialog window that appears centred on the screen the first
// time it is shown and, after that, wherever it was when it was last hidden.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <optional>

namespace platform {

class DialogForm : public QDialog {
    Q_OBJECT

public:
    explicit DialogForm(QWidget* parent = nullptr);

    // Modal until the user answers it, whatever else hides it meanwhile.
    int exec() override;
    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The button that Enter presses, as in the toolkit's own dialogs; it
    // need not take the focus for that.
    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }

private:
    QPointer<QAbstractButton> defaultButton_;
    // Where the client area was when the dialog was last hidden.
    std::optional<QPoint> lastPlace_;
};

// Places a window that is about to be shown so that its frame, as the window
// manager is likely to draw it, is centred on the screen of its parent (or
// its own). The client area is placed, not the frame: that is the one
// position the window system reports reliably on every showing.
void centreOnScreen(QWidget* window);

} // namespace platform
