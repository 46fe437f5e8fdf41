/*
 * Works out where the viewer's picture and buttons go, and opens its window for a record.
 * viewerLayout() first shrinks the picture into viewerPictureRoom(), then derives the window and
 * the buttons from the size that results.
 */
#include "windows/viewgraphic.h"

#include "runtime/formats.h"
#include "runtime/texts.h"
#include "windows/picturefile.h"

#include <algorithm>

namespace lark {

QString viewGraphicTitle()
{
    return WindowsText::tr("Display Graphic");
}

QSize viewerPictureRoom(QSize room)
{
    if (!room.isValid())
        return {};
    // A room 20 high less the band of 30 would be -10, an invalid size; it becomes 1 instead.
    return QSize(std::max(1, room.width()), std::max(1, room.height() - kViewerButtonBand));
}

ViewerLayout viewerLayout(QSize picture, QSize room)
{
    const bool none = !picture.isValid() || picture.isEmpty();
    ViewerLayout layout;
    layout.shown = none ? QSize(0, 0) : picture;
    if (!none && room.isValid()) {
        // A 1000 by 800 picture in a 500 by 430 room is shown at 500 by 400: the window is 500 by
        // 430, OK starts at x 235 and "Full Size" at 425, both at y 408.
        layout.shown = shrinkToFit(picture, viewerPictureRoom(room));
        layout.scaled = layout.shown != picture;
    }
    const int leastWidth = layout.scaled ? std::min(kViewerScaledWidth, std::max(100, room.width())) : 100;
    layout.iWidth = qMax(layout.shown.width(), leastWidth);
    layout.iHeight = qMax(layout.shown.height(), 60);
    layout.window = QSize(layout.iWidth, layout.iHeight + kViewerButtonBand);
    layout.button = QRect(QPoint(layout.iWidth / 2 - 15, layout.iHeight + 8), kViewerButtonSize);
    if (layout.scaled) {
        if (layout.iWidth >= kViewerScaledWidth) {
            layout.fullSizeButton
                = QRect(QPoint(layout.iWidth - kViewerFullSizeButtonSize.width() - 5, layout.iHeight + 8),
                    kViewerFullSizeButtonSize);
        } else {
            // A screen too narrow for both beside the centre: "Full Size" at the
            // left, narrower where it must be, and OK at the right.
            layout.button.moveLeft(layout.iWidth - kViewerButtonSize.width() - 5);
            // At the least width of 100, OK starts at 65, so this button gets min(70, 55) = 55 and
            // ends at 60, 5 short of OK.
            layout.fullSizeButton = QRect(QPoint(5, layout.iHeight + 8),
                QSize(std::min(kViewerFullSizeButtonSize.width(), layout.button.left() - 10),
                    kViewerFullSizeButtonSize.height()));
        }
    }
    return layout;
}

void viewGraphic(Runtime& runtime, const CardRecord& record)
{
    ViewGraphicWindow window { clip(record.pictureFile) };
    runtime.runWindow(window);
}

} // namespace lark
