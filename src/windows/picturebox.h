#pragma once
// The small picture of the displayed card in the main window. Its box starts at
// 60 by 80, takes the size of the picture it shows, and is never more than 80
// wide and 100 high: a larger picture is scaled down to fit, its shape kept (read
// at the smaller size, so a huge photo costs little). Sizes are pixels of the
// picture. A card without a picture shows "noimage.gif"; a picture that cannot be
// read leaves the box empty at its first size, and no message is shown (a screen
// reader hears that it cannot be shown).

#include <QImage>
#include <QSize>
#include <QString>

namespace lark {

inline constexpr QSize kPictureBoxSize { 60, 80 };
inline constexpr QSize kPictureBoxLargest { 80, 100 };

// "noimage.gif": the words No Image in red on a transparent ground, 60 by 80.
QImage noImagePicture();

// What the box shows for a card's picture path: "noimage.gif" when blank, else the
// picture fitted into 80 by 100, or a null image when it cannot be read.
QImage pictureBoxImage(const QString& pictureFile);

// The box's size for what it shows: the picture's own size, or 60 by 80 for none.
QSize pictureBoxSize(const QImage& shown);

// What a picture shows, in words, for a screen reader and a tooltip: its path;
// "No Image" for a blank path; the path and "(cannot be shown)" when `shown`
// came out empty.
QString pictureWords(const QString& pictureFile, const QImage& shown);

} // namespace lark
