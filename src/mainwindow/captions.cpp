/*
 * Puts the label-slot captions on the main window, runs the editor that changes them, and enlarges
 * the layout for a wide window. Captions are first worked out as plain texts and then given to the
 * view control by control. The editor works directly on the live slots, so customNames has only
 * the saving left to do when it closes with OK. The enlargement runs in the same two stages:
 * fitToScreen measures the room and picks a factor, resolutionPlaces lists the new coordinates
 * from the drawn layout, and resolution applies them.
 */
#include "mainwindow/captions.h"

#include "catalogue/settings.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <algorithm>

namespace lark {

// ---- The captions ----

namespace {
    // The order matters: rows with equal captions end up in the order their slots have here.
    constexpr int kTempFieldSlots[] = { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18 };
} // namespace

// Meant to be applied once to a text: a second pass doubles the signs again, "R&&D" -> "R&&&&D".
QString escapeAmpersands(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

// One character of the width is kept for the colon, so a caption of twelve letters shows its first
// nine and ":". Trailing blanks go before the cut, so that the colon follows a short caption
// directly.
QString fieldPrompt(const LabelSlots& slots, int slot)
{
    const int width = slot == 10 ? kDatePromptWidth : kPromptWidth;
    return cutToWidth(clip(slots.caption(slot)), width - 1) + QLatin1Char(':');
}

std::array<QString, kLabelSlotCount> fieldComma(const LabelSlots& slots)
{
    std::array<QString, kLabelSlotCount> prompts;
    // Slots count from 1, the array from 0.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        prompts[size_t(slot - 1)] = fieldPrompt(slots, slot);
    return prompts;
}

std::vector<TempFieldRow> buildTempFieldQueue(const LabelSlots& slots)
{
    // Each row goes in after the rows whose padded caption is not greater, so the
    // list stays in ascending order and equal captions keep their slots' order.
    // UTF-8 bytes compare in code-point order.
    std::vector<std::pair<QByteArray, TempFieldRow>> queue;
    for (int slot : kTempFieldSlots) {
        const QString field = fitToWidth(slots.caption(slot), kTempFieldWidth);
        // The padded key serves only the ordering; the row keeps the caption without the added
        // padding.
        QByteArray key = padToWidth(field, kTempFieldWidth).toUtf8();
        const auto place = std::upper_bound(queue.begin(), queue.end(), key,
            [](const QByteArray& k, const auto& row) { return k < row.first; });
        queue.insert(place, { std::move(key), TempFieldRow { field, slot } });
    }
    std::vector<TempFieldRow> rows;
    for (auto& entry : queue)
        rows.push_back(std::move(entry.second));
    return rows;
}

// ---- The label editor ----

CustomNames::CustomNames(LabelSlots& slots)
    : m_slots(&slots)
{
}

// These texts are looked up at each call and not stored, so they follow the translations installed
// at that moment.
QString CustomNames::title()
{
    return MainWindowText::tr("Set Field Names");
}
QString CustomNames::defaultHeading()
{
    return MainWindowText::tr("Default Name");
}
QString CustomNames::customHeading()
{
    return MainWindowText::tr("Custom Name");
}
QString CustomNames::cancelText()
{
    return MainWindowText::tr("Cancel");
}
QString CustomNames::resetText()
{
    return MainWindowText::tr("Reset to Defaults");
}
QString CustomNames::okText()
{
    return MainWindowText::tr("OK");
}

// Counts code points: a character outside the basic plane takes two UTF-16 units but counts as one
// here.
bool CustomNames::fits(int slot, const QString& text)
{
    return codePointCount(text) <= width(slot);
}

bool CustomNames::setCustomName(int slot, const QString& text)
{
    // The slot is checked first, because fits() looks up a width by it. The width is compared
    // before trailing blanks are dropped, so blanks typed past the width are refused too.
    if (slot < 1 || slot > kLabelSlotCount || !fits(slot, text))
        return false;
    m_slots->caption(slot) = clip(text);
    return true;
}

void CustomNames::resetToDefaults()
{
    m_slots->resetToDefaults();
}

int customNames(Runtime& runtime, LabelSlots& slots, SettingsFile& settings)
{
    CustomNames window(slots);
    if (runtime.runWindow(window) != WindowResult::Completed)
        return WindowResult::Cancelled;
    // A failed save is reported but does not change the result: the captions are already in
    // effect, and the caller still gets Completed.
    if (!saveLabelSlots(slots, settings))
        reportSettingsFailure(runtime, settings);
    return WindowResult::Completed;
}

// ---- Showing the captions ----

void showFieldComma(MainView& view, const LabelSlots& slots)
{
    const auto prompts = fieldComma(slots);
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        view.setText(prompt(slot), prompts[size_t(slot - 1)]);
}

void showFieldPrintMenu(MainView& view, const LabelSlots& slots)
{
    for (const MenuText& item : fieldPrintMenu(slots)) {
        // A menu text naming an unknown control stops a debug build; a release build skips that
        // item and sets the rest.
        const std::optional<Control> control = controlNamed(QString::fromLatin1(item.control));
        Q_ASSERT(control);
        if (control)
            view.setText(*control, item.text);
    }
}

// ---- Fitting the window to its screen ----

namespace {
    // Which coordinates of a control the enlargement sets.
    enum Coordinates : unsigned
    {
        // Single bits, so that they can be combined: Position is 3, Everything 15.
        X = 1,
        Y = 2,
        Width = 4,
        Height = 8,
        Position = X | Y,
        Everything = X | Y | Width | Height,
    };

    // The enlarged prompts are as high as their entries, not as high as drawn.
    constexpr int kPromptHeight = 12;

    // A coordinate not asked for stays unset in the result, which leaves that side of the control
    // as it is.
    Placement scaled(const QRect& design, unsigned which, int factor)
    {
        Placement p;
        if (which & X)
            p.x = scaledUnits(design.x(), factor);
        if (which & Y)
            p.y = scaledUnits(design.y(), factor);
        if (which & Width)
            p.width = scaledUnits(design.width(), factor);
        if (which & Height)
            p.height = scaledUnits(design.height(), factor);
        return p;
    }

    // The eight buttons keep their steps apart: the first button's x is cut once,
    // then each step of the factor is added to it and the sum cut again, so at 1.55
    // they stand at 317, 355, 394 .. where the buttons' own places would give 317, 356, 395 ..
    int buttonX(int firstX, int offset, int factor)
    {
        // For a first x of 205 and an offset of 25 at 1550: 205 is cut to 317, then (317000 +
        // 38750) / 1000 gives 355, while 230 scaled by itself would give 356.
        return (scaledUnits(firstX, factor) * 1000 + offset * factor) / 1000;
    }

    // The sheet enlarged by `factor`, in dialog units.
    QRect scaledSheet(int factor)
    {
        const QRect design = placeOf(Control::Sheet);
        return { scaledUnits(design.x(), factor), scaledUnits(design.y(), factor),
            scaledUnits(design.width(), factor), scaledUnits(design.height(), factor) };
    }
} // namespace

int scaledUnits(int units, int factor)
{
    // Multiplied before dividing: 3 * 1550 / 1000 is 4, while dividing the factor first would
    // leave 1 and lose the enlargement.
    return units * factor / 1000;
}

bool widerThanLayout(int widthUnits)
{
    return widthUnits > kLayoutWidth;
}

int fittingFactor(QSize room)
{
    // Goes from the largest factor down, so the first that fits is the answer; a room exactly as
    // large as needed counts as fitting. 1000 itself is not tested, only returned when the eleven
    // larger factors fail.
    for (int factor = kResolutionFactor; factor > kUnscaledFactor; factor -= kFactorStep) {
        const QSize needed = roomForSheet(scaledSheet(factor));
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return factor;
    }
    return kUnscaledFactor;
}

std::vector<ScaledPlace> resolutionPlaces(int factor)
{
    std::vector<ScaledPlace> places;
    auto add = [&places, factor](Control control, unsigned which) {
        places.push_back({ control, scaled(placeOf(control), which, factor) });
    };

    add(Control::Sheet, Everything);
    for (int letter = 1; letter <= 26; ++letter)
        add(letterRadio(letter), Position);

    const auto buttons = buttonDefs().first(8);
    // All eight buttons are placed from this one: their steps are measured from its x, and they
    // all take its y, which keeps them in one row.
    const QRect first = placeOf(buttons.front().button);
    for (const ButtonDef& def : buttons) {
        const int offset = placeOf(def.button).x() - first.x();
        places.push_back(
            { def.button, { buttonX(first.x(), offset, factor), scaledUnits(first.y(), factor), {}, {} } });
    }
    for (const ButtonDef& def : buttons)
        add(def.picture, Position);

    add(Control::CardList, Everything);
    add(Control::PanelUse, Everything);
    for (Control c : { Control::Image, Control::ListByBrand, Control::TotalLabel, Control::TotalEntries,
             Control::ImageButton, Control::AddButton })
        add(c, Position);

    // The prompts and entries in the layout's order: row by row, each prompt before its entry.
    for (const ControlPlace& place : controlPlaces()) {
        if (isPrompt(place.control)) {
            QRect design = place.units;
            // The height is replaced before scaling, so at 1550 a prompt becomes 18 units high
            // whatever its drawn height. Its width is left out of the coordinates below and stays
            // as it is.
            design.setHeight(kPromptHeight);
            places.push_back({ place.control, scaled(design, X | Y | Height, factor) });
        } else if (isEntry(place.control)) {
            add(place.control, Everything);
        }
    }
    return places;
}

void resolution(MainWindow& w, int factor)
{
    for (const ScaledPlace& place : resolutionPlaces(factor))
        w.view.place(place.control, place.placement);
}

int fitToScreen(MainWindow& w)
{
    const QSize room(w.view.widthInDialogUnits(), w.view.heightInDialogUnits());
    // Width alone decides here: a window of 429 units or less is left alone however tall it is.
    if (!widerThanLayout(room.width()))
        return kUnscaledFactor;
    const int factor = fittingFactor(room);
    // Without this return, resolution() at 1000 would still set every prompt's height to 12, and
    // the sound would be heard with nothing enlarged.
    if (factor == kUnscaledFactor)
        return kUnscaledFactor;
    resolution(w, factor);
    w.runtime.exclamationSound();
    return factor;
}

} // namespace lark
