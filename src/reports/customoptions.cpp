/*
 * Lets the collector set up the custom report and then starts it. customOptions clears the cancel
 * flag and both range ends, then runs a CustomOptions window over the one shared
 * CustomReportState. Ticks, the sort caption and the range ends are written to that state at once,
 * so closing the window takes nothing back. setCustomKey has to come before sortByEvent, which
 * builds the range list from the caption held at that moment. print checks the range ends and then
 * calls customReport2, which reads its choices from the shared state and is handed only the file
 * and the captions.
 */
#include "reports/customoptions.h"

#include "catalogue/labelslots.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

namespace lark::report {

namespace {
    // The places in customPrintFields() of the check boxes, column by column.
    constexpr std::array<std::array<int, CustomOptions::kColumnRows>, 2> kColumns { {
        { 0, 1, 2, 3, 4, 8, 7, 12, 5, 6 }, // slots 1, 3, 4, 5, 2, 6, 15, 9, 13, 12
        { 11, 10, 13, 9, 14, 15, 16, 17, 18, 19 }, // slots 7, 8, 10, 11, 17, 18, 14, 16, notes, stats
    } };

    bool validPrintField(int printField)
    {
        return printField >= 0 && printField < kCustomPrintFieldCount;
    }
} // namespace

CustomOptions::CustomOptions(CustomReportState& state, CatalogueFile& file, const LabelSlots& slots,
    std::vector<TempFieldRow> tempFieldQueue)
    : m_state(state)
    , m_file(file)
    , m_slots(slots)
    , m_tempFieldQueue(std::move(tempFieldQueue))
{
}

QString CustomOptions::title()
{
    return ReportsText::tr("Set Custom Report Options");
}
QString CustomOptions::heading()
{
    return ReportsText::tr("Select Options for Printing");
}
QString CustomOptions::fieldsText()
{
    return ReportsText::tr("Select Fields to print:");
}
QString CustomOptions::sortByText()
{
    return ReportsText::tr("Sort By:");
}
QString CustomOptions::rangeText()
{
    return ReportsText::tr("Select printing Range");
}
QString CustomOptions::fromText()
{
    return ReportsText::tr("Print from:");
}
QString CustomOptions::toText()
{
    return ReportsText::tr("To:");
}
QString CustomOptions::printText()
{
    return ReportsText::tr("Print");
}
QString CustomOptions::cancelText()
{
    return ReportsText::tr("Cancel");
}

// A column other than 0 or 1 gives an empty list. The table holds places in customPrintFields(),
// not slots: row 5 of the left column, counted from 0, holds place 8, the field with slot 6.
std::vector<CustomOptions::CheckBox> CustomOptions::column(int column) const
{
    std::vector<CheckBox> boxes;
    if (column < 0 || column > 1)
        return boxes;
    for (int printField : kColumns[size_t(column)])
        boxes.push_back(
            { printField, shownCustomPrintCaption(customPrintFields()[size_t(printField)], m_slots) });
    return boxes;
}

bool CustomOptions::isChecked(int printField) const
{
    return validPrintField(printField) && m_state.*(customPrintFields()[size_t(printField)].flag) != 0;
}

// Only a real change is passed on: choosePrintField on a box already ticked would move its field
// to the end of the print order.
void CustomOptions::setChecked(int printField, bool checked)
{
    if (validPrintField(printField) && isChecked(printField) != checked)
        choosePrintField(m_state, printField, checked);
}

QStringList CustomOptions::sortCaptions() const
{
    QStringList captions;
    for (const TempFieldRow& row : m_tempFieldQueue)
        captions << row.field;
    return captions;
}

// The range list is not touched here and keeps the previous caption's values until sortByEvent
// runs.
void CustomOptions::setCustomKey(const QString& caption)
{
    m_state.customKey = cutToWidth(caption, kCustomKeyWidth);
}

void CustomOptions::sortByEvent()
{
    rebuildCustomQueue(m_state, m_file, m_slots);
}

QStringList CustomOptions::rangeValues() const
{
    QStringList values;
    for (const CustomRow& row : m_state.customQueue.rows())
        values << row.queueKey;
    return values;
}

void CustomOptions::setRangeLow(const QString& text)
{
    m_state.rangeLow = cutToWidth(text, kRangeEntryWidth);
}

void CustomOptions::setRangeHigh(const QString& text)
{
    m_state.rangeHigh = cutToWidth(text, kRangeEntryWidth);
}

bool CustomOptions::print()
{
    // Null when the caption matches no slot. The range ends are then accepted unread and the
    // report prints without a sort field or a range.
    const CustomSortChoice* choice = sortChoiceFor(m_state.customKey, m_slots);
    const QString fieldName = choice ? m_slots.caption(choice->slot) : QString();
    QString error;
    // On success the date ends in the state are now day numbers, the form customReport2 needs. On
    // failure the state is unchanged, so the boxes still show what was typed.
    if (!prepareRangeEnds(m_state, choice, fieldName, &error)) {
        runtime().message(error, title(), MessageIcon::Exclamation);
        return false;
    }
    // Set before the run, so a report that stops with a message of its own still counts as printed
    // and cancelPrint stays 0.
    m_printed = true;
    customReport2(m_file, m_slots);
    return true;
}

void CustomOptions::cancel()
{
    m_state.cancelPrint = 1;
}

void customOptions(
    CatalogueFile& file, const LabelSlots& slots, const std::vector<TempFieldRow>& tempFieldQueue)
{
    CustomReportState& state = customReportState();
    state.cancelPrint = 0;
    state.rangeLow.clear();
    state.rangeHigh.clear();
    CustomOptions window(state, file, slots, tempFieldQueue);
    runtime().runWindow(window);
    if (!window.printed())
        state.cancelPrint = 1;
}

} // namespace lark::report
