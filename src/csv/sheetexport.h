#pragma once
// Cards out to a spreadsheet: a CSV file with a heading line of the current
// captions, then Notes, Statistics and Picture, and one line per card. Amounts
// are plain numbers ("1234.50"), dates "1999-12-25" (blank when none; a date
// text that is not a day number as it is). UTF-8 with a byte-order mark, so
// spreadsheet programs read accents; CR LF line ends; a value is quoted as
// RFC 4180 says when it holds a comma, a semicolon, a quote, a line break or
// another control character, or begins or ends with a blank. A text that a
// spreadsheet would take for a formula (beginning with "=", "+", "@", a tab, a
// carriage return, or "-" before anything but a plain number), a heading too,
// gets an apostrophe before it, which the import takes off again
// (sheet::guardedCell).
//
// The file is written through a temporary file beside it and renamed into
// place when complete: a failure leaves any file of that name as it was, and a
// symbolic link of that name is replaced, never written through.

#include "catalogue/cardrecord.h"
#include "runtime/wholefile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;
class QTemporaryFile;

namespace lark {

class CatalogueFile;
struct LabelSlots;
namespace sheet {
    struct StoredCells;
}

// Writes the heading line and the cards `nextCard` hands out (false: no more)
// to `device`. False when a write failed.
bool writeSheet(QIODevice& device, const LabelSlots& slots, const std::function<bool(CardRecord&)>& nextCard);

// The cards' lines in the list's order, made while the catalogue is read in
// the order it stores them: a read in list order would fetch nearly every
// card from another place of the file. Each line goes to the group of
// `cardsAtOnce` places in the list it falls in, a group kept in a temporary
// file of its own when there is more than one; each group is then put in
// order in memory and written out, so the memory taken does not grow with the
// catalogue (some 16 MB of lines at the default).
class SheetLinesInOrder
{
public:
    static constexpr size_t kCardsAtOnce = 32768;
    explicit SheetLinesInOrder(size_t cards, size_t cardsAtOnce = kCardsAtOnce);
    ~SheetLinesInOrder();
    SheetLinesInOrder(const SheetLinesInOrder&) = delete;
    SheetLinesInOrder& operator=(const SheetLinesInOrder&) = delete;

    // False with the error state set when a temporary file could not be made.
    bool start();
    // The line of the card at `place` (0-based) in the list's order.
    bool add(size_t place, const CardRecord& card);
    // The same from what the catalogue stores for the card. It writes nothing
    // to a temporary file (so it may run inside a read of the catalogue):
    // spillFull() does, after the read.
    void addStored(size_t place, const sheet::StoredCells& cells);
    // Writes out the groups that hold enough lines to be spilled. False with
    // the error state set when a write failed.
    bool spillFull();
    // Writes every line to `out` in the list's order. False when a write
    // failed, or when a place was left without a card (the error state is then
    // 33 "Record Not Available").
    bool writeTo(QIODevice& out);

private:
    struct Entry
    {
        quint32 place; // within the group
        quint32 bytes; // the entry's, itself included
    };
    struct Group
    {
        QByteArray lines; // entries, each followed by its line
        std::unique_ptr<QTemporaryFile> spill;
    };
    static constexpr qsizetype kSpillBytes = 1 << 16;
    bool flush(Group& group);
    template <class Line> Group& addLine(size_t place, const Line& appendLine);

    size_t m_cards;
    size_t m_atOnce;
    std::vector<Group> m_groups;
};

// The lines of cards that come in the order the catalogue stores them, put in
// the list's order by their title keys (as texts of UTF-16 units), cards of
// equal keys in the order they came. Each line is held with its key until
// `runBytes` of them are held; that run is then sorted and kept in a
// temporary file, and at the end the runs are merged, the last one from
// memory. So the catalogue is read once, and the memory taken does not grow
// with it (some 32 MB of lines at the default).
class SheetLinesByKey
{
public:
    static constexpr qsizetype kRunBytes = qsizetype(32) << 20;
    explicit SheetLinesByKey(qsizetype runBytes = kRunBytes);
    ~SheetLinesByKey();
    SheetLinesByKey(const SheetLinesByKey&) = delete;
    SheetLinesByKey& operator=(const SheetLinesByKey&) = delete;

    // The line of the next card, whose title key is `key` as the list holds
    // it (UTF-8), from what the catalogue stores for it. It writes nothing to
    // a temporary file (so it may run inside a read of the catalogue):
    // spillFull() does, after the read.
    void addStored(std::string_view key, const sheet::StoredCells& cells);
    // The same from the card's values.
    void add(std::string_view key, const CardRecord& card);
    // Sorts the run held and writes it out when it holds enough lines. False
    // with the error state set when a temporary file could not be made or written.
    bool spillFull();
    // Writes every line to `out` in the list's order. False when a write or a
    // read of a temporary file failed.
    bool writeTo(QIODevice& out);
    size_t count() const { return m_count; }

private:
    // A record of the run held, with the first bytes of its key for the sort.
    struct Line
    {
        quint64 prefix[3];
        quint32 ref; // where its record starts
        quint32 tie; // the order it came in
    };
    static constexpr size_t kRunLines = size_t(1) << 18;

    template <class AppendLine> void addLine(std::string_view key, const AppendLine& appendLine);
    void sortRun();
    bool spill();

    qsizetype m_runBytes;
    QByteArray m_run; // records: their size, their key's, the key, the line
    std::vector<Line> m_lines; // of the run held
    size_t m_count = 0;
    std::unique_ptr<QTemporaryFile> m_spill;
    std::vector<std::pair<qint64, qint64>> m_runs; // where each spilled run starts and ends
};

// How an export ended: the spreadsheet written, or which of the two files
// failed, the error state saying why (so that the message names that file).
enum class SheetExport
{
    Written,
    CatalogueUnread, // a record of the catalogue could not be read
    SheetUnwritten, // the spreadsheet could not be written
    TemporaryUnwritten, // a temporary file that puts the lines in order could not be made, written or read
};

// The records at `positions` of the open `file`, in that order, to `path`.
// The file's record buffer and current record are left as they were. On a
// failure nothing is put at `path`: a file there stays as it was; so does
// one that `replacing` does not let it replace.
SheetExport exportSheet(CatalogueFile& file, const std::vector<qint32>& positions, const QString& path,
    const LabelSlots& slots, const Replacing& replacing = Replacing::anything());

// The live cards of the open `file` (those liveCardsInListOrder() gives) in
// the list's order, to `path`: the file exportSheet() writes for them, made in
// one read of the catalogue (with runs of `runBytes` of lines, see
// SheetLinesByKey). On a failure nothing is put at `path`.
SheetExport exportLiveCards(CatalogueFile& file, const QString& path, const LabelSlots& slots,
    const Replacing& replacing = Replacing::anything(), qsizetype runBytes = SheetLinesByKey::kRunBytes);

// The live cards of the open `file` (not the header record, none marked
// deleted or without a name), in the order the list shows them after an open:
// by their title key, then by position. Nothing, with the error state set,
// when the file cannot be read to its end (a damaged page, a position past 32
// bits): part of the cards must not pass for all of them.
std::optional<std::vector<qint32>> liveCardsInListOrder(CatalogueFile& file);

// What the status bar says when an export is done: "12 cards went to
// /home/ann/cards.csv".
QString sheetWrittenText(size_t cards, const QString& path);

// Whether the export quotes `text`.
bool sheetNeedsQuotes(const QString& text);

} // namespace lark
