/*
 * Renders the picture anew from its path when set and when resized.
 */
#include "platform/picture.h"

#include <QIcon>

namespace platform {

Image::Image(QWidget* parent) : QLabel(parent) {
    // QIcon may return a smaller pixmap than asked for; the label stretches it.
    setScaledContents(true);
}

void Image::setPicture(const QString& path) {
    picture_ = path;
    render();
}

void Image::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    render();
}

void Image::render() {
    if (!picture_.isEmpty()) {
        setPixmap(QIcon(picture_).pixmap(size(), devicePixelRatioF()));
    }
}

} // namespace platform
