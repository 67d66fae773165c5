// The scroll area a form lies in: no scroll bars while its window is as
// large as the form, or larger; where a window system gives the window less,
// the form scrolls instead of cutting controls off. Where it scrolls only
// across (a narrow tile), the ordinary mouse wheel scrolls it across.
#pragma once

#include <QScrollArea>

namespace platform {

class ScrollingForm : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollingForm(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace platform
