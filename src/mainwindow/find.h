#pragma once
// Find: the prompt for the text to find, the search over the catalogue with
// its progress window, and the find tab.

#include "catalogue/cataloguefile.h"
#include "catalogue/queues.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

namespace lark {

struct CardRecord;
struct Event;
struct MainWindow;
class Runtime;

// The prompt "Find Matching Entries": "&Find what:" with an
// entry for the text to find (twenty characters visible, thirty held), the box
// "&Ignore Upper/Lower Case", "&OK" and "&Cancel". OK keeps what was typed;
// Cancel blanks the text. Both values are the main window's text to find
// and its ignore-case tick, so the prompt shows the last find again.

struct FindPrompt
{
    static constexpr std::string_view windowName = "GETFINDSTRING";
    static constexpr int kWidth = 30; // characters the text to find holds
    static constexpr int kVisible = 20; // characters the entry shows

    QString findString;
    bool ignoreCase = false;

    static QString title(); // "Find Matching Entries"
    static QString promptText(); // "&Find what:"
    static QString ignoreCaseText(); // "&Ignore Upper/Lower Case"
    static QString okText(); // "&OK"
    static QString cancelText(); // "&Cancel"

    // Whether `text` fits the text to find (its width in characters, not UTF-16 units).
    static bool fits(const QString& text);
};

// Runs the prompt on `findString` and `ignoreCase`. OK keeps the text typed (cut
// to thirty characters); Cancel, or closing the window, blanks it. The box's
// state is kept either way, as it was ticked.
void getFindString(Runtime& runtime, QString& findString, bool& ignoreCase);

// Find matching entries: the prompt, the search over every live record, the
// find tab captioned `Has "text"` (after the category tabs, shown while it is
// selected), the highlighting of the text in the displayed card, and leaving
// the find tab.
//
// A card matches when one of its text fields contains the text to find without
// its trailing blanks (leading blanks count). With "&Ignore Upper/Lower Case" the
// text and the text to find are compared in upper case, mapped one character at a
// time, so a position in the upper-cased text is the same position in the
// field (a German ß stays one character).

void findEntries(MainWindow& w, const Event& event); // "&Find" and "Find Matching Card"

// Removes the find tab, if there is one (none is noted afterwards), and enables Undo
// again when the undo list is not empty. A find tab that a reload has already
// removed with the category tabs is not looked for again.
void leaveFindTab(MainWindow& w);

// The last step of showing the selected card while the find tab exists: in the
// displayed card's entries brand, location, series, drafted, condition, value
// (its amount as a plain decimal number), team, card date, position, theme,
// acquired, custom 1 and custom 2, in this order, the first occurrence of the find text is
// selected; each selection takes the focus, so it rests in the last of them
// that holds the text. Nothing when there is no find tab.
void highlightFindMatches(MainWindow& w);

// ---- The search, for the command and for the benchmark ----

// The caption of the find tab: Has "text" (the text as typed, trailing blanks removed).
QString findTabCaption(const QString& findString);
// Upper case mapped one character (code point) at a time.
QString upperByCharacter(const QString& text);
// Whether a text field of `record` holds `needle` (already upper-cased when `ignoreCase`).
bool recordMatches(const CardRecord& record, const QString& needle, bool ignoreCase);
// Reads the open catalogue in record order, the header record skipped, and puts
// every live record that matches into `matches` (emptied first) in sort-key order.
// A read error ends the search; the matches so far stay.
void searchCatalogue(CatalogueFile& file, const QString& needle, bool ignoreCase, Queue<IndexRow>& matches);

// The same search run a part at a time. It reads only the text fields of each
// record (and the deleted mark), and matches their stored text as it is, so no
// record is built for a card that does not match. The search holds no statement
// open between parts, so the file may change between them.
class CatalogueSearch
{
public:
    static constexpr int kPart = 4096; // records a part reads

    // `needle`: the text to find, without trailing blanks, already in upper
    // case when `ignoreCase`.
    CatalogueSearch(CatalogueFile& file, const QString& needle, bool ignoreCase);
    ~CatalogueSearch();
    CatalogueSearch(const CatalogueSearch&) = delete;
    CatalogueSearch& operator=(const CatalogueSearch&) = delete;

    // Reads up to `records` more records; false once the search has ended (at
    // the end of the file, or at a read error).
    bool step(int records = kPart);
    bool ended() const { return m_ended; }
    int percentDone() const; // how far through the file's positions, 0 to 100
    int matchCount() const { return int(m_matches.size()); }
    // The matches so far, in sort-key order (equal keys in record order).
    Queue<IndexRow> takeMatches();

private:
    struct Matcher;

    CatalogueFile& m_file;
    std::unique_ptr<Matcher> m_matcher;
    std::vector<IndexRow> m_matches;
    qint32 m_after = 0; // the last position read
    qint32 m_first = 0;
    qint32 m_last = 0;
    bool m_headerRead = false;
    bool m_ended = false;
};

// The window a find shows once it has run half a second: "Find Matching
// Entries", what is looked for, how far the search has come, and "Cancel".
// The window runs the search's parts through `tick` until it answers false,
// then closes with Completed; Cancel (or closing it) answers Cancelled, and the
// find then changes nothing.
struct FindProgress
{
    static constexpr std::string_view windowName = "FINDPROGRESS";
    static constexpr int kShownAfter = 500; // milliseconds a find runs before it shows the window

    QString text; // Looking for "text" ...
    int percent = 0; // how far the search has come
    int matches = 0; // cards found so far
    std::function<bool()> tick; // the next part of the search; false once it has ended

    static QString title(); // "Find Matching Entries"
    static QString cancelText(); // "Cancel"
    static QString lookingForText(const QString& findString); // Looking for "text"
    QString countText() const; // "12 cards found", "1 card found"
};

} // namespace lark
