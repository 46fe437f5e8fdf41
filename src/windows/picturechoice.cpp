#include "windows/picturechoice.h"

#include "runtime/formats.h"
#include "runtime/texts.h"

namespace lark {

QString pickGraphicTitle()
{
    return WindowsText::tr("Pick a Graphic File");
}

QString graphicFilter()
{
    return QStringLiteral(
        "Gif|*.GIF|JPEG|*.jpg|Bitmap|*.BMP|Paintbrush|*.PCX|Windows Metafile|*.WMF|Icon|*.ICO|ALL|*.*");
}

std::optional<QString> choosePictureFile(Runtime& runtime, const QString& current)
{
    return runtime.openFileDialog(pickGraphicTitle(), graphicFilter(), clip(current));
}

bool newGraphic(Runtime& runtime, CardRecord& record)
{
    const std::optional<QString> chosen = choosePictureFile(runtime, record.pictureFile);
    if (!chosen)
        return false;
    setText(record, field(F::PictureFile), *chosen);
    return true;
}

} // namespace lark
