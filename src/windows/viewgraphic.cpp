#include "windows/viewgraphic.h"

#include "runtime/formats.h"

namespace lark {

QString viewGraphicTitle()
{
    return QStringLiteral("Display Graphic");
}

ViewerLayout viewerLayout(QSize picture)
{
    const bool none = !picture.isValid() || picture.isEmpty();
    ViewerLayout layout;
    layout.iWidth = qMax(none ? 0 : picture.width(), 100);
    layout.iHeight = qMax(none ? 0 : picture.height(), 60);
    layout.window = QSize(layout.iWidth, layout.iHeight + kViewerButtonBand);
    layout.button = QRect(QPoint(layout.iWidth / 2 - 15, layout.iHeight + 8), kViewerButtonSize);
    return layout;
}

void viewGraphic(Runtime& runtime, const CardRecord& record)
{
    ViewGraphicWindow window { clip(record.graphicFile) };
    runtime.runWindow(window);
}

} // namespace lark
