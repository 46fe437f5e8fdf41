// libFuzzer program for reading spreadsheets: whatever the bytes, reading ends
// (with the end or a clear error, never more rows than bytes, never a line of
// more columns than the reader takes), every column goes to a field once at
// most, every card fits the layout, and the named cards, exported to a sheet,
// come back unchanged, with no cell of that sheet that a spreadsheet would run.

#include "fitslayout.h"

#include "catalogue/labelslots.h"
#include "csv/sheetcells.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"
#include "csv/sheetvalues.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

using namespace lark;

namespace {

[[noreturn]] void stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

const LabelSlots& defaultSlots()
{
    static const LabelSlots slots = [] {
        LabelSlots s;
        s.setDefaults();
        s.resetToDefaults();
        return s;
    }();
    return slots;
}

constexpr qint32 kDay = 82000;
constexpr qint32 kTime = 100;

struct Read
{
    QStringList headings;
    std::vector<QStringList> rows;
    std::vector<CardRecord> cards;
};

// Reads a sheet as the import does, checking what any sheet must give.
bool readSheet(QByteArray& bytes, size_t size, Read& read)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SheetReader sheet(buffer);
    if (!sheet.open()) {
        if (sheet.errorString().isEmpty())
            stop("a sheet refused without a message");
        return false;
    }
    read.headings = sheet.headings();
    if (read.headings.size() > SheetReader::kMostColumns)
        stop("a heading line of more columns than the reader takes");
    const std::vector<int> targets = sheet::matchHeadings(read.headings, defaultSlots());
    if (targets.size() != size_t(read.headings.size()))
        stop("not one target a heading");
    std::set<int> taken;
    const std::set<int> fields(sheet::sheetFields().begin(), sheet::sheetFields().end());
    for (int target : targets) {
        if (target == sheet::kToNotes)
            continue;
        if (!fields.count(target) || !taken.insert(target).second)
            stop("a column goes to no field of the sheet's, or a field to two columns");
    }
    const SheetCards cards(read.headings, targets, kDay, kTime);
    SheetSummary summary;
    QStringList values;
    SheetReader::Result result;
    while ((result = sheet.next(values)) == SheetReader::Result::Row) {
        if (read.rows.size() > size)
            stop("more rows than bytes: the reader goes round in circles");
        if (values.size() > SheetReader::kMostColumns)
            stop("a line of more columns than the reader takes");
        const CardRecord card = cards.card(values, sheet.row(), summary);
        fuzz::requireFitsLayout(card, "sheet");
        read.rows.push_back(values);
        read.cards.push_back(card);
    }
    if (result == SheetReader::Result::Failed && sheet.errorString().isEmpty())
        stop("a failure without a message");
    return result == SheetReader::Result::End;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Read first;
    if (!readSheet(bytes, size, first))
        return 0;

    // The named cards, as the import keeps them, out to a sheet and in again.
    std::vector<CardRecord> named;
    for (const CardRecord& card : first.cards)
        if (!isBlank(card.cardName))
            named.push_back(card);
    // Each card's line made from the bytes a catalogue would store for it is
    // the line made from its values.
    for (const CardRecord& card : named) {
        const auto fields = sheet::sheetFields();
        std::vector<QByteArray> stored(fields.size());
        sheet::StoredCells cells;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef& def = field(fields[i]);
            if (def.kind == FieldKind::Decimal) {
                cells.amounts[i] = card.*std::get<qint64 CardRecord::*>(def.member);
            } else {
                stored[i] = textOf(card, def).toUtf8();
                cells.texts[i] = std::string_view(stored[i].constData(), size_t(stored[i].size()));
            }
        }
        QByteArray fromValues;
        QByteArray fromBytes;
        sheet::appendCardLine(fromValues, card);
        sheet::appendStoredLine(fromBytes, cells);
        if (fromBytes != fromValues)
            stop("a line made from the stored bytes differs from the card's");
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    size_t next = 0;
    if (!writeSheet(out, defaultSlots(), [&](CardRecord& card) {
            if (next == named.size())
                return false;
            card = named[next++];
            return true;
        }))
        stop("writing the sheet failed");
    out.close();

    Read again;
    if (!readSheet(written, size_t(written.size()), again))
        stop("the sheet written does not read back");
    for (const QStringList& row : again.rows)
        for (const QString& cell : row)
            if (sheet::unguardedCell(cell) == cell && sheet::guardedCell(cell) != cell)
                stop("a cell written bare that a spreadsheet would run");
    if (again.cards.size() != named.size())
        stop("the sheet written holds another number of cards");
    for (size_t i = 0; i < named.size(); ++i) {
        if (!(again.cards[i] == named[i])) {
            std::fprintf(stderr, "card %zu does not come back as it was written\n", i + 1);
            for (const FieldDef* def : storedFields())
                if (def->kind == FieldKind::Text && textOf(again.cards[i], *def) != textOf(named[i], *def))
                    std::fprintf(stderr, "%s: \"%s\" came back as \"%s\"\n", def->name,
                        qPrintable(textOf(named[i], *def)), qPrintable(textOf(again.cards[i], *def)));
            std::abort();
        }
    }
    return 0;
}
