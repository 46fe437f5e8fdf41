#pragma once
// The program's own pictures, drawn here in code.

#include <QIcon>
#include <QPixmap>

namespace lark {

// "batballs.gif": a baseball, a bat and an American football on a transparent
// ground, 112 by 135 pixels (the splash window).
QPixmap batBallsPicture();
// The maker's logo, 146 by 107 pixels (the About box).
QPixmap makerLogo();
// The program icon: a trading card with a baseball on it, at the usual sizes.
QIcon programIcon();

} // namespace lark
