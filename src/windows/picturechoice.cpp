/*
 * Asks for a picture file through the runtime's open-file dialog and puts the chosen path into a
 * card record in memory. newGraphic measures the path against the field's width before it stores
 * anything, so a refused path leaves the record as it was. Writing the record to the catalogue is
 * left to the caller.
 */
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
    return fileFilter(
        { { WindowsText::tr("All pictures"), kAllPicturePatterns }, { WindowsText::tr("Gif"), "*.GIF" },
            { WindowsText::tr("JPEG"), "*.jpg" }, { WindowsText::tr("Bitmap"), "*.BMP" },
            { WindowsText::tr("Paintbrush"), "*.PCX" }, { WindowsText::tr("Windows Metafile"), "*.WMF" },
            { WindowsText::tr("Icon"), "*.ICO" }, { WindowsText::tr("ALL"), "*.*" } });
}

std::optional<QString> choosePictureFile(Runtime& runtime, const QString& current)
{
    return runtime.openFileDialog(pickGraphicTitle(), graphicFilter(), clip(current));
}

QString pictureNameTooLongText(int width)
{
    return WindowsText::tr("The picture's folder and name are longer than the %1 characters a card keeps, so "
                           "the card would not find it again.\n\nMove the picture to a folder with a shorter "
                           "name, or give it a shorter name, and choose it again. The card keeps the picture "
                           "it had.")
        .arg(width);
}

bool newGraphic(Runtime& runtime, CardRecord& record)
{
    const std::optional<QString> chosen = choosePictureFile(runtime, record.pictureFile);
    if (!chosen)
        return false;
    const FieldDef& picture = field(F::PictureFile);
    // The width counts code points, so a character that takes two UTF-16 units in a QString counts
    // once. With a width of 120, a path of 120 characters is stored and one of 121 is refused.
    if (codePointCount(*chosen) > picture.width) {
        // Cut to the field, the path would name another file or none.
        runtime.message(pictureNameTooLongText(picture.width), pickGraphicTitle(), MessageIcon::Exclamation);
        return false;
    }
    setText(record, picture, *chosen);
    return true;
}

} // namespace lark
