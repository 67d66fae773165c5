// The program's own pictures: PNG files built into the binary, each with an
// optional "@2x" twin for high-density screens. They are read as PNG without
// format detection, which would load every image format plugin to ask
// whether it knows the file.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

class QWidget;

namespace platform {

// The picture at `path`, from its "@2x" twin when `devicePixelRatio` asks
// for more than one pixel per point and the twin exists.
QPixmap loadPicture(const QString& path, qreal devicePixelRatio = 1.0);

// Both sizes of the picture at `path`, for windows and menus.
QIcon loadIcon(const QString& path);

// Gives every action of `form` that has a "picture" property (set in the
// form description) its icon.
void applyActionPictures(QWidget* form);

// An image control showing one of the program's pictures, stretched to the
// control's size.
class Image : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)

public:
    explicit Image(QWidget* parent = nullptr);

    QString picture() const { return picture_; }
    void setPicture(const QString& path);

private:
    QString picture_;
};

} // namespace platform
