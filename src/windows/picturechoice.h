#pragma once
// Choosing a card's picture ("New Graphic", "Add Graphic"): an open-file dialog
// over the runtime, starting from the card's current picture. A chosen path
// becomes the card's picture path (120 characters; a longer path, which cut
// would name no picture, is refused with a message), and only then does the
// caller save the card:
//
//     if (newGraphic(runtime(), record))
//         saveRecord();

#include "catalogue/cardrecord.h"
#include "runtime/runtime.h"

#include <QString>
#include <optional>

namespace lark {

QString pickGraphicTitle(); // "Pick a Graphic File"
// Every kind of picture the program shows: GIF, JPEG, PNG, Windows bitmap,
// PCX, Windows metafile and icon files.
inline constexpr const char* kAllPicturePatterns = "*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.pcx;*.wmf;*.ico";
// The dialog's choices: "All pictures" first, then Gif, JPEG, Bitmap,
// Paintbrush, Windows Metafile, Icon and ALL.
QString graphicFilter();
// Why a chosen picture's path longer than `width` characters is not taken.
QString pictureNameTooLongText(int width);

// The open dialog for a picture, starting from `current` (a card's picture path,
// blank: the working folder); the chosen file's full path, or nothing when cancelled.
std::optional<QString> choosePictureFile(Runtime& runtime, const QString& current);

// Asks for a picture for `record` and stores the chosen path as its picture path.
// True when a file was chosen and stored (the caller then saves); cancelling, or
// a path longer than the field, changes nothing.
bool newGraphic(Runtime& runtime, CardRecord& record);

} // namespace lark
