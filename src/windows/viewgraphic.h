#pragma once
// VIEWGRAPHIC: the card's picture at its natural size in a window of its own,
// "Display Graphic", with an "OK" button centred under it. The window is at least
// 100 wide and 60 high above a band of 30 for the button, and has no upper limit:
// a picture larger than the screen gives a window larger than the screen. Sizes
// are pixels of the picture. A blank GRAPHICFILE, a missing file or one that
// cannot be read leaves an empty area; nothing is reported. The window changes
// no data.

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
    QString graphicFile; // the card's GRAPHICFILE, clipped
};

QString viewGraphicTitle(); // "Display Graphic"

struct ViewerLayout
{
    int iWidth = 0; // IWIDTH: the picture's width, at least 100
    int iHeight = 0; // IHEIGHT: its height, at least 60
    QSize window; // IWIDTH by IHEIGHT + 30
    QRect button; // at IWIDTH / 2 - 15, IHEIGHT + 8; 30 wide, 20 high
};

inline constexpr int kViewerButtonBand = 30;
inline constexpr QSize kViewerButtonSize { 30, 20 };

// The viewer's layout for a picture of `picture` pixels (empty or invalid: no picture).
ViewerLayout viewerLayout(QSize picture);

// Shows the picture `record` names and returns when the window has closed.
void viewGraphic(Runtime& runtime, const CardRecord& record);

} // namespace lark
