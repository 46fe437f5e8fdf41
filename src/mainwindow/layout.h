#pragma once
// Where the main window's controls stand, in dialog units, at the unscaled
// layout: the list on the left with "Sort by Brand:", the total and the picture
// box under it, the eight buttons along the top right with their caption
// pictures beneath, the entry area on the right, the letter radios along the
// bottom of the tab sheet. The window is laid out for about 429 units across.

#include "mainwindow/controls.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <span>

namespace lark {

inline constexpr int kLayoutWidth = 429; // the width the layout was drawn for

struct ControlPlace
{
    Control control;
    QRect units;
};

// Every placed control: the sheet, the list and the controls under it, the
// letter group and its 26 radios, the buttons, their pictures, the panel of the
// entry area, and the eighteen prompts and entries.
std::span<const ControlPlace> controlPlaces();
QRect placeOf(Control control); // an empty rect for a control that is not placed

// The room the window's client area must give a sheet standing at `sheet`: the
// sheet's margin from the top left is kept on the right and at the bottom too.
// For the sheet as drawn, 423 by 255 units.
QSize roomForSheet(const QRect& sheet);

struct ButtonDef
{
    Control button;
    const char* text;
    const char* icon; // the icon's name
    Control picture; // the caption picture beneath it; None for the picture box's buttons
    const char* pictureName;
    const char* pictureWord; // what the caption picture says
};

// The eight buttons along the top, in order, then "View Graphic" and "Add Graphic".
std::span<const ButtonDef> buttonDefs();
const ButtonDef* buttonDef(Control button);

// "LA.ICO" for A, "B.ICO" .. "Z.ICO" for the others.
QString letterIconName(int letter);

} // namespace lark
