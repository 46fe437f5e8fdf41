#pragma once
// Fitting the main window to a wide screen. Its layout is drawn for a window
// about 429 dialog units across (kLayoutWidth); a window that opens wider is
// enlarged once, at start-up: a fixed set of controls moves, and some grow, by
// 1.55, each new coordinate cut to a whole unit (4.65 becomes 4, 364.25 becomes
// 364). Only the coordinates named for a control change: the letter radios,
// the buttons and the pictures move but keep their sizes, the prompts keep
// their widths. Every other control, the menu and the window stay as they are.
//
//     w.view.open();
//     fitToScreen(w); // on a window wider than the layout: resolution(w), then the exclamation sound

#include "mainwindow/controls.h"
#include "mainwindow/view.h"

#include <span>

namespace lark {

struct MainWindow;

// The factor in thousandths, so that every product is exact.
inline constexpr int kResolutionFactor = 1550;

// `units` times the factor with the fraction cut off (units >= 0).
int scaledUnits(int units);

// Whether a window `widthUnits` dialog units wide is wider than the layout:
// 429 is not, 430 is.
bool widerThanLayout(int widthUnits);

struct ScaledPlace
{
    Control control;
    Placement placement; // the coordinates set; the others are left alone
};

// What the enlargement sets, in the order it sets it: the sheet, the letter
// radios A to Z, the eight buttons, their caption pictures, the list, the panel,
// the picture box, "Sort by Brand:", "Total Cards:" and the total, "View Graphic"
// and "Add Graphic", then each prompt and its entry, row by row.
std::span<const ScaledPlace> resolutionPlaces();

// RESOLUTION: places the controls of resolutionPlaces() through the view.
void resolution(MainWindow& w);

// At start-up, right after the window has opened: on a window wider than the
// layout, runs resolution() and then sounds the exclamation sound.
void fitToScreen(MainWindow& w);

} // namespace lark
