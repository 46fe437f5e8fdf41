#pragma once
// Reading the picture file a card names. The kind is told by the file's content,
// not its name: PCX and Windows metafiles by this program's own readers
// (windows/pcx.h, windows/wmf.h), everything else (GIF, JPEG, BMP, PNG, ICO and
// the rest Qt's plugins know) by Qt. Only a regular file is read, so a card
// naming a folder, a device or a pipe never blocks.
//
// A missing file, a file that is no picture we read, or a picture that would
// take more memory than the limit gives a null image; nothing is reported. The
// limit is kPictureAllocationLimitMiB: Qt's own default (128 MB) refuses a
// 10,000 by 10,000 photo, which a collector's scan may well be.

#include <QImage>
#include <QSize>
#include <QString>

namespace lark {

inline constexpr int kPictureAllocationLimitMiB = 1024;

// `size` scaled down, its shape kept, so that it fits inside `box` (at least one
// pixel each way); unchanged when it fits already or is not valid.
QSize shrinkToFit(QSize size, QSize box);

// The picture at its natural size.
QImage readPicture(const QString& path, int allocationLimitMiB = kPictureAllocationLimitMiB);

// The picture at its natural size when that fits inside `box`, else scaled down
// to fit, its shape kept. JPEG pictures are decoded at the smaller size, so a
// huge photo costs little; other kinds are decoded whole and then scaled.
QImage readPictureFitted(const QString& path, QSize box, int allocationLimitMiB = kPictureAllocationLimitMiB);

} // namespace lark
