#pragma once
// The main window's own pictures, drawn here in code: the letter radios'
// icons, the eight buttons' icons and the caption pictures beneath them.

#include "mainwindow/window.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lark {

// The icon of the radio of letter 1 (A) .. 26 (Z).
QIcon letterIcon(int letter);
// The icon of one of the eight buttons (New .. Statistics); a null icon for any other control.
QIcon buttonIcon(Control button);
// A caption picture: `word` in bold type `pixelSize` pixels high on a transparent
// ground, at `size` pixels.
QPixmap captionPicture(const QString& word, const QSize& size, int pixelSize);
// The largest type in which each of `words` fits a caption picture of `size` pixels.
int captionPixelSize(const QStringList& words, const QSize& size);

} // namespace lark
