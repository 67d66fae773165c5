// A plain container drawn with 3D bevels. Children are placed absolutely.
// Not QFrame's: it has no dark line round a bevel, and its Box/Sunken differs at scale 2.
#pragma once

#include <QFrame>

namespace platform {

class Panel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(Bevel bevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(Bevel bevelInner READ bevelInner WRITE setBevelInner)
    // A single dark line around the outside of the bevels.
    Q_PROPERTY(bool singleBorder READ singleBorder WRITE setSingleBorder)

public:
    enum Bevel { None, Lowered, Raised };
    Q_ENUM(Bevel)

    explicit Panel(QWidget* parent = nullptr);

    Bevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(Bevel bevel);
    Bevel bevelInner() const { return bevelInner_; }
    void setBevelInner(Bevel bevel);
    bool singleBorder() const { return singleBorder_; }
    void setSingleBorder(bool single);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel bevelOuter_ = Raised;
    Bevel bevelInner_ = None;
    bool singleBorder_ = false;
};

} // namespace platform
