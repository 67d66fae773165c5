// An image control showing one of the program's pictures, stretched to the
// control's size. The picture is read as an icon, so that a "@2x" twin built
// in next to it serves high-density screens.
#pragma once

#include <QLabel>
#include <QString>

namespace platform {

class Image : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)

public:
    explicit Image(QWidget* parent = nullptr);

    QString picture() const { return picture_; }
    void setPicture(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    QString picture_;
};

} // namespace platform
