#include "windows/picturechoice.h"

#include "runtime/filefilter.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

namespace lark {

QString pickGraphicTitle()
{
    return WindowsText::tr("Pick a Graphic File");
}

QString graphicFilter()
{
    return fileFilter({ { WindowsText::tr("Gif"), "*.GIF" }, { WindowsText::tr("JPEG"), "*.jpg" },
        { WindowsText::tr("Bitmap"), "*.BMP" }, { WindowsText::tr("Paintbrush"), "*.PCX" },
        { WindowsText::tr("Windows Metafile"), "*.WMF" }, { WindowsText::tr("Icon"), "*.ICO" },
        { WindowsText::tr("ALL"), "*.*" } });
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
