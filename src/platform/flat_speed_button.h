// A flat push button that never takes the keyboard focus. It shows a raised
// frame only while the mouse is over it and a sunken one while held down.
#pragma once

#include <QAbstractButton>

namespace platform {

class FlatSpeedButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit FlatSpeedButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hot_ = false; // the mouse is over the button
};

} // namespace platform
