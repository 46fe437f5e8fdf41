/*
 * Works out what the card's picture box shows, how big the box is and which words describe it. The
 * image from pictureBoxImage is passed on to the other two, where a null one means a picture that
 * could not be read; a blank path gets a real image instead.
 */
#include "windows/picturebox.h"

#include "runtime/formats.h"
#include "runtime/texts.h"
#include "windows/picturefile.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

namespace lark {

QImage noImagePicture()
{
    // Drawn on the first call and shared afterwards. Its font comes from the application object,
    // which must exist by then.
    static const QImage picture = [] {
        QImage image(kPictureBoxSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font = QGuiApplication::font();
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(image.rect(), Qt::AlignCenter, WindowsText::tr("No\nImage"));
        return image;
    }();
    return picture;
}

QImage pictureBoxImage(const QString& pictureFile)
{
    if (isBlank(pictureFile))
        return noImagePicture();
    return readPictureFitted(clip(pictureFile), kPictureBoxLargest);
}

QSize pictureBoxSize(const QImage& shown)
{
    return shown.isNull() ? kPictureBoxSize : shown.size().boundedTo(kPictureBoxLargest);
}

QString pictureWords(const QString& pictureFile, const QImage& shown)
{
    const QString file = clip(pictureFile);
    if (isBlank(file))
        return WindowsText::tr("No Image");
    if (shown.isNull())
        return WindowsText::tr("%1 (cannot be shown)").arg(file);
    return file;
}

} // namespace lark
