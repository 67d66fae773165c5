// A label that sizes itself to its text, keeping its top-left corner, so a
// number grows to the right as it gets longer.
#pragma once

#include <QLabel>

namespace platform {

class Label : public QLabel {
    Q_OBJECT
    // Redeclared so that setting the property resizes the label as well.
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit Label(QWidget* parent = nullptr);

    // Hides QLabel::setText, which is not virtual; the forms hold Label*.
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace platform
