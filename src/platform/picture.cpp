#include "platform/picture.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QWidget>

namespace platform {
namespace {

QString TwinPath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path + QStringLiteral("@2x")
                   : path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QPixmap ReadPng(const QString& path, qreal ratio) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap loadPicture(const QString& path, qreal devicePixelRatio) {
    const QString twin = TwinPath(path);
    if (devicePixelRatio > 1.0 && QFile::exists(twin)) {
        return ReadPng(twin, 2.0);
    }
    return ReadPng(path, 1.0);
}

QIcon loadIcon(const QString& path) {
    QIcon icon(ReadPng(path, 1.0));
    if (const QString twin = TwinPath(path); QFile::exists(twin)) {
        icon.addPixmap(ReadPng(twin, 2.0));
    }
    return icon;
}

void applyActionPictures(QWidget* form) {
    for (QAction* action : form->findChildren<QAction*>()) {
        if (const QVariant picture = action->property("picture"); picture.isValid()) {
            action->setIcon(loadIcon(picture.toString()));
        }
    }
}

Image::Image(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

void Image::setPicture(const QString& path) {
    picture_ = path;
    setPixmap(loadPicture(path, devicePixelRatioF()));
}

} // namespace platform
