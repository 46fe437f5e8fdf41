#pragma once
// Fitting the main window to its screen. Its layout is drawn for a window about
// 429 dialog units across (kLayoutWidth); a window that opens wider is enlarged
// once, at start-up, by the largest factor from 1.55 down to 1.05, in steps of
// 0.05, with which the enlarged sheet still fits the window's client area both
// across and down: a fixed set of controls moves, and some grow, by that
// factor, each new coordinate cut to a whole unit (at 1.55, 4.65 becomes 4 and
// 364.25 becomes 364). Only the coordinates named for a control change: the
// letter radios, the buttons and the pictures move but keep their sizes, the
// prompts keep their widths. Every other control, the menu and the window stay
// as they are. Where not even 1.05 fits, nothing changes; where the layout as
// drawn does not fit either, the window shows the sheet in a scroll area.
//
//     w.view.open();
//     fitToScreen(w); // when a factor above 1.00 fits: resolution(w, factor), then the exclamation sound

#include "mainwindow/controls.h"
#include "mainwindow/view.h"

#include <QSize>

#include <vector>

namespace lark {

struct MainWindow;

// Factors in thousandths, so that every product is exact.
inline constexpr int kResolutionFactor = 1550; // the largest, for a room that takes it
inline constexpr int kUnscaledFactor = 1000; // the layout as drawn
inline constexpr int kFactorStep = 50;

// `units` times `factor` thousandths with the fraction cut off (units >= 0).
int scaledUnits(int units, int factor = kResolutionFactor);

// Whether a window `widthUnits` dialog units wide is wider than the layout:
// 429 is not, 430 is.
bool widerThanLayout(int widthUnits);

// The largest factor from kResolutionFactor down to kUnscaledFactor, in steps
// of kFactorStep, with which the enlarged sheet and its margins fit a client
// area `room` dialog units large; kUnscaledFactor when no larger one does.
int fittingFactor(QSize room);

struct ScaledPlace
{
    Control control;
    Placement placement; // the coordinates set; the others are left alone
};

// What the enlargement by `factor` sets, in the order it sets it: the sheet,
// the letter radios A to Z, the eight buttons, their caption pictures, the
// list, the panel, the picture box, "Sort by Brand:", "Total Cards:" and the
// total, "View Graphic" and "Add Graphic", then each prompt and its entry, row
// by row.
std::vector<ScaledPlace> resolutionPlaces(int factor = kResolutionFactor);

// RESOLUTION: places the controls of resolutionPlaces(factor) through the view.
void resolution(MainWindow& w, int factor = kResolutionFactor);

// At start-up, right after the window has opened: on a window wider than the
// layout whose client area takes a factor above 1.00, runs resolution() with
// the largest factor that fits and then sounds the exclamation sound.
// Returns the factor the layout now has (kUnscaledFactor when it was left alone).
int fitToScreen(MainWindow& w);

} // namespace lark
