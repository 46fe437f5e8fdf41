#pragma once
// The card's picture in a window of its own, "Display Graphic", with an "OK"
// button centred under it. The window is at least 100 wide and 60 high above a
// band of 30 for the button, and as large as the picture, but never larger than
// the room the screen gives it (its available area less the window's frame): a
// picture that would not fit is shown scaled down into that room, its shape
// kept, and a "Full Size" button beside OK shows it at its own size, to be
// scrolled through, in the same window, OK still in view. Sizes are pixels of
// the picture. A blank picture path, a missing file or one that cannot be read
// leaves an empty area; nothing is reported. The window changes no data.

#include "catalogue/cardrecord.h"
#include "runtime/runtime.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace lark {

struct ViewGraphicWindow
{
    static constexpr std::string_view windowName = "VIEWGRAPHIC";
    QString pictureFile; // the card's picture path, clipped
};

QString viewGraphicTitle(); // "Display Graphic"

struct ViewerLayout
{
    int iWidth = 0; // the shown picture's width, at least 100 (190 when scaled)
    int iHeight = 0; // its height, at least 60
    QSize window; // the shown width by the shown height + 30 for the button's band
    QRect button; // at half the shown width - 15, the shown height + 8; 30 wide, 20 high
    QSize shown; // the picture as the window opens: its own size, or scaled down into the room
    bool scaled = false; // shown smaller than its own size: "Full Size" is offered
    QRect fullSizeButton; // when scaled: at the band's right end, beside OK
};

inline constexpr int kViewerButtonBand = 30;
inline constexpr QSize kViewerButtonSize { 30, 20 };
inline constexpr QSize kViewerFullSizeButtonSize { 70, 20 };
inline constexpr int kViewerScaledWidth = 190; // room for OK and "Full Size" side by side

// The viewer's layout for a picture of `picture` pixels (empty or invalid: no
// picture) in a window whose client area may take at most `room` (invalid: no
// limit, the picture at its own size whatever it is).
ViewerLayout viewerLayout(QSize picture, QSize room = {});
// Where the picture itself may be shown in that room: above the button band.
QSize viewerPictureRoom(QSize room);

// Shows the picture `record` names and returns when the window has closed.
void viewGraphic(Runtime& runtime, const CardRecord& record);

} // namespace lark
