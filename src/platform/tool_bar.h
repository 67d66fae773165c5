// An empty tool bar: an etched line along its top edge. Where it goes and how
// wide it is, the form decides.
// Not QFrame's sunken HLine: that is centred, and moved to the top it ends a pixel short.
#pragma once

#include <QWidget>

namespace platform {

class ToolBar : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
