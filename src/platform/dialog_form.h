// A fixed-size dialog window that appears centred on the screen the first
// time it is shown and, after that, wherever it was when it was last hidden.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QPoint>

#include <optional>

namespace platform {

class DialogForm : public QDialog {
    Q_OBJECT

public:
    explicit DialogForm(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

private:
    QMargins guessFrame() const;
    void centreOnScreen();

    std::optional<QPoint> lastPlace;
};

} // namespace platform
