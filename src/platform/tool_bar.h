// An empty tool bar: an etched line along its top edge. It keeps itself at
// the left edge of its parent, across the parent's full width, at the height
// it was given.
// Not QFrame's sunken HLine: that is centred, and moved to the top it ends a pixel short.
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

class ToolBar : public QWidget {
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchParent();
    void fitToParent();

    QPointer<QWidget> watched_;
};

} // namespace platform
