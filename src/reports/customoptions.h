#pragma once
// The custom report's options window, "Set Custom Report Options": two columns
// of check boxes for the fields to print (the live captions, "Notes" and
// "Stats"), "Sort By:" listing the captions the report can sort by, the range
// boxes "Print from:" and "To:" listing the range list (the sort field's
// values), and "Print" and "Cancel". The window's controls edit the globals of
// reports/customreport.h as the collector works them, so the flags stay as they
// were left, whichever button closes the window.
//
// Every event of "Sort By:" (it gains the focus, its list drops down, a caption
// is chosen) rebuilds the range list for the sort caption the box then holds.
// "Print" runs the report and the window closes when it returns, unless a range
// end of a money or date sort cannot be read: a message names the field and the
// window stays open for a correction. "Cancel" marks the window cancelled.
//
// The main window's "Custom Report":
//     report::customOptions(w.file, w.slots, buildTempFieldQueue(w.slots));
//     if (!report::customReportState().cancelPrint)
//         openCatalogue(w);
//
// A test answers the window as the collector would:
//     rt.answerWindow<CustomOptions>([](CustomOptions& m) {
//         m.setChecked(0, true);             // the card name
//         m.setCustomKey("Category");
//         m.sortByEvent();
//         m.setRangeLow("b");
//         return m.print() ? 1 : 2;
//     });

#include "catalogue/queues.h"
#include "reports/customreport.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>
#include <vector>

namespace lark {
class CatalogueFile;
struct LabelSlots;
}

namespace lark::report {

class CustomOptions
{
public:
    static constexpr std::string_view windowName = "CUSTOMOPTIONS";

    CustomOptions(CustomReportState& state, CatalogueFile& file, const LabelSlots& slots,
        std::vector<TempFieldRow> tempFieldQueue);

    static QString title(); // "Set Custom Report Options"
    static QString heading(); // "Select Options for Printing"
    static QString fieldsText(); // "Select Fields to print:"
    static QString sortByText(); // "Sort By:"
    static QString rangeText(); // "Select printing Range"
    static QString fromText(); // "Print from:"
    static QString toText(); // "To:"
    static QString printText(); // "Print"
    static QString cancelText(); // "Cancel"

    // The check boxes: column 0 (left) and 1 (right), ten each, top to bottom,
    // each a place in customPrintFields() with the text it shows.
    struct CheckBox
    {
        int printField;
        QString text;
    };
    static constexpr int kColumnRows = 10;
    std::vector<CheckBox> column(int column) const;
    bool isChecked(int printField) const;
    void setChecked(int printField, bool checked); // a field checked prints after those checked before

    // "Sort By:": the captions it lists and the one it shows (the sort caption,
    // chosen or typed, at most 40 characters).
    QStringList sortCaptions() const;
    const QString& customKey() const { return m_state.customKey; }
    void setCustomKey(const QString& caption);
    // Any event of the box: rebuilds the range list for the sort caption.
    void sortByEvent();

    // The range boxes: what they list (the range list) and show (the range's low
    // and high ends, chosen or typed, at most 80 characters).
    QStringList rangeValues() const;
    const QString& rangeLow() const { return m_state.rangeLow; }
    const QString& rangeHigh() const { return m_state.rangeHigh; }
    void setRangeLow(const QString& text);
    void setRangeHigh(const QString& text);

    // "Print": runs the report and answers true (the window closes), or shows why
    // a range end cannot be used and answers false (the window stays open).
    bool print();
    // "Cancel": sets cancelPrint to 1 (the window closes).
    void cancel();
    bool printed() const { return m_printed; } // the report has run

private:
    CustomReportState& m_state;
    CatalogueFile& m_file;
    const LabelSlots& m_slots;
    std::vector<TempFieldRow> m_tempFieldQueue;
    bool m_printed = false;
};

// Runs the options window on `file` with the captions of `slots` and the sort
// captions `tempFieldQueue`: cancelPrint is set to 0 and the range ends blank
// first (the sort caption and the flags keep their values). A window that
// closes without having run the report leaves cancelPrint at 1, however it was
// closed.
void customOptions(
    CatalogueFile& file, const LabelSlots& slots, const std::vector<TempFieldRow>& tempFieldQueue);

} // namespace lark::report
