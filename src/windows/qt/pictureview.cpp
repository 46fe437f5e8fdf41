/*
 * Paints a held image at its own size and builds the card's picture box on that. showPicture reads
 * the picture once and takes the box's size, the painted image and the spoken words from that one
 * result, so they agree.
 */
#include "windows/qt/pictureview.h"

#include "runtime/formats.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"
#include "windows/picturebox.h"

#include <QPaintEvent>
#include <QPainter>

namespace lark {

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent may leave pixels untouched (no image, transparent parts), so Qt has to paint the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // An exposed area of 100 by 100 over a 60 by 80 image is cut to 60 by 80.
    const QRect exposed = event->rect() & m_image.rect();
    if (!exposed.isEmpty())
        painter.drawImage(exposed.topLeft(), m_image, exposed);
}

PictureBox::PictureBox(QWidget* parent)
    : PictureView(parent)
{
    setFixedSize(kPictureBoxSize);
    setAccessibleName(WindowsText::tr("Card picture"));
}

void PictureBox::showPicture(const QString& pictureFile)
{
    m_file = clip(pictureFile);
    const QImage shown = pictureBoxImage(m_file);
    setFixedSize(pictureBoxSize(shown));
    setImage(shown);
    // A screen reader hears "No Image" as the collector sees it. The words name
    // the card's picture file, shown as written.
    const QString words = pictureWords(m_file, shown);
    setAccessibleDescription(words);
    setToolTip(plainToolTip(words));
}

} // namespace lark
