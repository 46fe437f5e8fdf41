#include "mainwindow/screenfit.h"

#include "mainwindow/layout.h"
#include "mainwindow/mainwindow.h"
#include "runtime/runtime.h"

#include <vector>

namespace lark {

namespace {
    // Which coordinates of a control the enlargement sets.
    enum Coordinates : unsigned
    {
        X = 1,
        Y = 2,
        Width = 4,
        Height = 8,
        Position = X | Y,
        Everything = X | Y | Width | Height,
    };

    // The enlarged prompts are as high as their entries, not as high as drawn.
    constexpr int kPromptHeight = 12;

    Placement scaled(const QRect& design, unsigned which)
    {
        Placement p;
        if (which & X)
            p.x = scaledUnits(design.x());
        if (which & Y)
            p.y = scaledUnits(design.y());
        if (which & Width)
            p.width = scaledUnits(design.width());
        if (which & Height)
            p.height = scaledUnits(design.height());
        return p;
    }

    // The eight buttons keep their steps apart: the first button's x is cut once,
    // then each step of the factor is added to it and the sum cut again, so they
    // stand at 317, 355, 394 .. where the buttons' own places would give 317, 356, 395 ..
    int buttonX(int firstX, int offset)
    {
        return (scaledUnits(firstX) * 1000 + offset * kResolutionFactor) / 1000;
    }

    std::vector<ScaledPlace> makePlaces()
    {
        std::vector<ScaledPlace> places;
        auto add = [&places](Control control, unsigned which) {
            places.push_back({ control, scaled(placeOf(control), which) });
        };

        add(Control::Sheet, Everything);
        for (int letter = 1; letter <= 26; ++letter)
            add(letterRadio(letter), Position);

        const auto buttons = buttonDefs().first(8);
        const QRect first = placeOf(buttons.front().button);
        for (const ButtonDef& def : buttons) {
            const int offset = placeOf(def.button).x() - first.x();
            places.push_back({ def.button, { buttonX(first.x(), offset), scaledUnits(first.y()), {}, {} } });
        }
        for (const ButtonDef& def : buttons)
            add(def.picture, Position);

        add(Control::QuenbyList, Everything);
        add(Control::PanelUse, Everything);
        for (Control c : { Control::Image, Control::ListByStars, Control::TotalLabel, Control::TotalEntries,
                 Control::ImageButton, Control::AddButton })
            add(c, Position);

        // The prompts and entries in the layout's order: row by row, each prompt before its entry.
        for (const ControlPlace& place : controlPlaces()) {
            if (isPrompt(place.control)) {
                QRect design = place.units;
                design.setHeight(kPromptHeight);
                places.push_back({ place.control, scaled(design, X | Y | Height) });
            } else if (isEntry(place.control)) {
                add(place.control, Everything);
            }
        }
        return places;
    }
} // namespace

int scaledUnits(int units)
{
    return units * kResolutionFactor / 1000;
}

bool widerThanLayout(int widthUnits)
{
    return widthUnits > kLayoutWidth;
}

std::span<const ScaledPlace> resolutionPlaces()
{
    static const std::vector<ScaledPlace> places = makePlaces();
    return places;
}

void resolution(MainWindow& w)
{
    for (const ScaledPlace& place : resolutionPlaces())
        w.view.place(place.control, place.placement);
}

void fitToScreen(MainWindow& w)
{
    if (!widerThanLayout(w.view.widthInDialogUnits()))
        return;
    resolution(w);
    w.runtime.exclamationSound();
}

} // namespace lark
