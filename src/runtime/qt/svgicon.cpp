/*
 * Renders an SVG into square images through a painter and gathers one image per requested size
 * into an icon.
 */
#include "runtime/qt/svgicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace lark {

QImage renderSvg(const QString& file, int size)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid() || size <= 0)
        return {};
    // Premultiplied alpha is the format QPainter blends fastest in; the result is converted to
    // plain ARGB at the end.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QIcon svgIcon(const QString& file, std::span<const int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        const QImage image = renderSvg(file, size);
        // One failed size, such as 0, gives up the whole icon.
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace lark
