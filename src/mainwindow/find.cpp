#include "mainwindow/find.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/editing.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace lark {

// ---- The prompt ----

QString FindPrompt::title()
{
    return MainWindowText::tr("Find Matching Entries");
}

QString FindPrompt::promptText()
{
    return MainWindowText::tr("&Find what:");
}

QString FindPrompt::ignoreCaseText()
{
    return MainWindowText::tr("&Ignore Upper/Lower Case");
}

QString FindPrompt::okText()
{
    return MainWindowText::tr("&OK");
}

QString FindPrompt::cancelText()
{
    return MainWindowText::tr("&Cancel");
}

bool FindPrompt::fits(const QString& text)
{
    return codePointCount(text) <= kWidth;
}

void getFindString(Runtime& runtime, QString& findString, bool& ignoreCase)
{
    FindPrompt prompt;
    prompt.findString = findString;
    prompt.ignoreCase = ignoreCase;
    const int result = runtime.runWindow(prompt);
    ignoreCase = prompt.ignoreCase;
    findString
        = result == WindowResult::Completed ? fitToWidth(prompt.findString, FindPrompt::kWidth) : QString();
}

// ---- The search, the find tab and the command ----

namespace {

    QString noMatchText()
    {
        return MainWindowText::tr("No Matching Card Entries Were Found");
    }

    QString noMatchCaption()
    {
        return MainWindowText::tr("Find Matching Card Entries");
    }

    // The entries searched for the highlighting, in their order.
    struct Highlight
    {
        Control entry;
        int field;
    };
    constexpr Highlight kHighlightOrder[] = {
        { Control::Brand, F::Brand },
        { Control::Location, F::Location },
        { Control::Series, F::Series },
        { Control::Drafted, F::Drafted },
        { Control::Condition, F::Condition },
        { Control::Value, F::Value },
        { Control::Team, F::Team },
        { Control::CardDate, F::CardDate },
        { Control::Position, F::Position },
        { Control::Theme, F::Theme },
        { Control::Acquired, F::Acquired },
        { Control::Custom1, F::Custom1 },
        { Control::Custom2, F::Custom2 },
    };

    // The code point position (1-based) of UTF-16 index `index` in `text`.
    int characterPosition(const QString& text, qsizetype index)
    {
        return codePointCount(text.left(index)) + 1;
    }

    // Where the character `position` of the plain amount ("1234.50") stands in the
    // entry's text ("$1,234.50"): the amount's characters in order, the others skipped.
    int shownMoneyPosition(const QString& plain, const QString& shown, int position)
    {
        qsizetype j = 0;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            while (j < shown.size() && shown[j] != plain[i])
                ++j;
            if (j == shown.size())
                return position;
            if (i == position - 1)
                return int(j) + 1;
            ++j;
        }
        return position;
    }

    void showMatches(MainWindow& w, const QString& caption, Queue<IndexRow>& matches)
    {
        MainState& s = w.state;
        MainView& v = w.view;
        if (s.pendingFind != 0 && s.pendingFind == v.tabCount())
            v.removeTab(s.pendingFind);
        v.addTab(caption);
        s.pendingFind = v.tabCount();
        for (Control c : { Control::Save, Control::CardSave })
            disableControl(w, c);
        updateUndoControls(w); // off while the find tab is shown
        v.selectTab(s.pendingFind);
        s.currentTab = s.pendingFind;
        s.tabQueue = std::move(matches);
        bindShowFind(w, caption);
        v.selectListLine(1);
        displaySelection(w);
    }

} // namespace

QString findTabCaption(const QString& findString)
{
    return MainWindowText::tr("Has \"%1\"").arg(clip(findString));
}

QString upperByCharacter(const QString& text)
{
    QString upper;
    upper.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const char32_t u = QChar::toUpper(c);
        if (QChar::requiresSurrogates(u)) {
            upper += QChar(QChar::highSurrogate(u));
            upper += QChar(QChar::lowSurrogate(u));
        } else {
            upper += QChar(char16_t(u));
        }
    }
    return upper;
}

namespace {
    bool isLatin1(const QString& text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    }

    // Where `needle` (upper case) stands first in `text` compared in upper case,
    // as a UTF-16 index into `text`; -1 when nowhere. A character's upper case
    // stays in its plane, so an index into the upper-cased text is one into the
    // text. Within Latin-1 two characters have the same upper case exactly when
    // they have the same folded case, so Qt's case-blind search answers the same,
    // faster; beyond it they may not (the dotless ı is upper case I).
    qsizetype indexOfUpper(const QString& text, const QString& needle)
    {
        if (isLatin1(needle) && isLatin1(text))
            return text.indexOf(needle, 0, Qt::CaseInsensitive);
        return upperByCharacter(text).indexOf(needle);
    }

    qsizetype indexOf(const QString& text, const QString& needle, bool ignoreCase)
    {
        return ignoreCase ? indexOfUpper(text, needle) : text.indexOf(needle);
    }
} // namespace

bool recordMatches(const CardRecord& record, const QString& needle, bool ignoreCase)
{
    // Each text field on its own: a match never runs from one field into the next.
    for (const FieldDef* def : storedFields()) {
        if (def->kind != FieldKind::Text)
            continue;
        const QString& text = textOf(record, *def);
        if (text.size() >= needle.size() && indexOf(text, needle, ignoreCase) >= 0)
            return true;
    }
    return false;
}

// Whether a field's stored text (UTF-8, as a read of the record gives it)
// holds the needle, as recordMatches() tells for the field's text. The bytes
// are searched as they are: UTF-8 keeps a text's characters whole, and within
// ASCII upper case is a byte's own; a text or needle beyond it is compared as
// recordMatches() does.
struct CatalogueSearch::Matcher
{
    QString needle;
    QByteArray bytes; // the needle in UTF-8
    bool ignoreCase = false;
    bool asciiNeedle = false;

    static char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

    bool matches(CatalogueFile::FieldScan& scan, int i) const
    {
        const QByteArrayView text = scan.text(i);
        if (!ignoreCase) {
            return std::string_view(text.data(), size_t(text.size()))
                       .find(std::string_view(bytes.constData(), size_t(bytes.size())))
                != std::string_view::npos;
        }
        if (asciiNeedle && scan.isAscii(i))
            return containsIgnoringAsciiCase(text);
        const QString decoded = QString::fromUtf8(scan.decodedText(i));
        return decoded.size() >= needle.size() && indexOfUpper(decoded, needle) >= 0;
    }

    // `bytes` holds upper case already.
    bool containsIgnoringAsciiCase(QByteArrayView text) const
    {
        const qsizetype n = bytes.size();
        if (text.size() < n)
            return false;
        const char first = bytes[0];
        const char firstLower = first >= 'A' && first <= 'Z' ? char(first - 'A' + 'a') : first;
        const char* t = text.data();
        const qsizetype lastStart = text.size() - n;
        for (qsizetype i = 0; i <= lastStart; ++i) {
            if (t[i] != first && t[i] != firstLower)
                continue;
            qsizetype j = 1;
            while (j < n && upperAscii(t[i + j]) == bytes[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }
};

namespace {
    // What a find reads of each record: the deleted mark, then every text field.
    const std::vector<int>& searchedFields()
    {
        static const std::vector<int> fields = [] {
            std::vector<int> list { F::Deleted };
            for (const FieldDef* def : storedFields())
                if (def->kind == FieldKind::Text)
                    list.push_back(def->number);
            return list;
        }();
        return fields;
    }

    int indexOfField(int number)
    {
        const auto& fields = searchedFields();
        return int(std::find(fields.begin(), fields.end(), number) - fields.begin());
    }
} // namespace

CatalogueSearch::CatalogueSearch(CatalogueFile& file, const QString& needle, bool ignoreCase)
    : m_file(file)
    , m_matcher(std::make_unique<Matcher>())
{
    m_matcher->needle = needle;
    m_matcher->bytes = needle.toUtf8();
    m_matcher->ignoreCase = ignoreCase;
    m_matcher->asciiNeedle
        = std::all_of(needle.begin(), needle.end(), [](QChar c) { return c.unicode() < 0x80; });
    m_first = file.firstPosition();
    m_last = file.lastPosition();
    m_ended = !file.isOpen() || needle.isEmpty();
}

CatalogueSearch::~CatalogueSearch() = default;

bool CatalogueSearch::step(int records)
{
    if (m_ended)
        return false;
    static const int cardNameKey = indexOfField(F::CardNameKey);
    static const int brandKey = indexOfField(F::BrandKey);
    const int fields = int(searchedFields().size());
    CatalogueFile::FieldScan scan(m_file, searchedFields());
    if (!scan.open(m_after)) {
        m_ended = true;
        return false;
    }
    for (int n = 0; n < records; ++n) {
        if (!scan.next()) {
            m_ended = true; // the end, or a read error: the matches so far stay
            break;
        }
        m_after = scan.position();
        if (!m_headerRead) {
            m_headerRead = true; // the header record, never searched
            continue;
        }
        if (scan.number(0) != 0)
            continue;
        for (int i = 1; i < fields; ++i) {
            if (!m_matcher->matches(scan, i))
                continue;
            IndexRow row;
            row.pointer = scan.position();
            const bool byCardName = !scan.text(cardNameKey).isEmpty();
            row.keyType = byCardName ? 1 : 2;
            row.texts.setBytes(scan.text(byCardName ? cardNameKey : brandKey), {}, {}, {});
            m_matches.push_back(std::move(row));
            break;
        }
    }
    return !m_ended;
}

int CatalogueSearch::percentDone() const
{
    if (m_ended)
        return 100;
    if (m_last <= m_first || m_after <= m_first)
        return 0;
    return int(qint64(m_after - m_first) * 100 / (qint64(m_last) - m_first));
}

Queue<IndexRow> CatalogueSearch::takeMatches()
{
    sortByText(m_matches, RowTexts::Sort);
    Queue<IndexRow> queue;
    queue.assign(std::move(m_matches));
    m_matches.clear();
    return queue;
}

void searchCatalogue(CatalogueFile& file, const QString& needle, bool ignoreCase, Queue<IndexRow>& matches)
{
    CatalogueSearch search(file, needle, ignoreCase);
    while (search.step()) { }
    matches = search.takeMatches();
}

QString FindProgress::title()
{
    return FindPrompt::title();
}

QString FindProgress::cancelText()
{
    return MainWindowText::tr("Cancel");
}

QString FindProgress::lookingForText(const QString& findString)
{
    return MainWindowText::tr("Looking for \"%1\"").arg(clip(findString));
}

QString FindProgress::countText() const
{
    return matches == 1 ? MainWindowText::tr("1 card found")
                        : MainWindowText::tr("%1 cards found").arg(matches);
}

void findEntries(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    // An amount or a date being typed is read before the prompt takes the focus.
    if (!commitFocusedEntry(w))
        return;
    getFindString(w.runtime, s.findString, s.ignoreCase);
    if (isBlank(s.findString))
        return;
    const QString caption = findTabCaption(s.findString);
    const QString lookingFor = FindProgress::lookingForText(s.findString);
    if (s.ignoreCase)
        s.findString = upperByCharacter(s.findString);

    // The displayed card is settled as a click on another line would.
    if (!saveMarkedCard(w))
        return;

    // The search leaves the buffer and the current record as they were: the displayed card.
    CatalogueFile& f = w.file;
    const CardRecord buffer = f.record;
    const qint32 position = f.position();
    const auto restore = [&] {
        f.record = buffer;
        if (position != 0)
            positionKeepingBuffer(w, position);
        clearError();
    };
    CatalogueSearch search(f, clip(s.findString), s.ignoreCase);
    const qint64 started = w.runtime.steadyMilliseconds();
    while (!search.ended() && w.runtime.steadyMilliseconds() - started < FindProgress::kShownAfter)
        search.step();
    if (!search.ended()) {
        // A long search shows how far it has come, and may be cancelled.
        FindProgress progress;
        progress.text = lookingFor;
        progress.percent = search.percentDone();
        progress.matches = search.matchCount();
        progress.tick = [&search, &progress] {
            search.step();
            progress.percent = search.percentDone();
            progress.matches = search.matchCount();
            return !search.ended();
        };
        if (w.runtime.runWindow(progress) != WindowResult::Completed) {
            restore(); // cancelled: the window stays as it was
            return;
        }
        while (search.step()) { }
    }
    Queue<IndexRow> matches = search.takeMatches();
    restore();

    if (!matches.empty()) {
        showMatches(w, caption, matches);
        return;
    }
    w.runtime.message(noMatchText(), noMatchCaption(), MessageIcon::None, Button::Ok);
    if (s.pendingFind != 0) {
        leaveFindTab(w);
        postTabChange(w);
    }
}

void leaveFindTab(MainWindow& w)
{
    MainState& s = w.state;
    if (s.pendingFind == 0)
        return;
    const int tab = s.pendingFind;
    s.pendingFind = 0;
    w.view.setEntriesReadOnly(false);
    // The find tab is the last one, after the category tabs; a reload that
    // removed every tab but "ALL" has taken it already.
    if (tab == w.view.tabCount() && tab == s.categoryQueue.count() + 2)
        w.view.removeTab(tab);
    updateUndoControls(w);
}

void highlightFindMatches(MainWindow& w)
{
    const MainState& s = w.state;
    if (s.pendingFind == 0)
        return;
    const QString needle = clip(s.findString);
    if (needle.isEmpty())
        return;
    const int length = codePointCount(needle);
    const CardRecord& record = w.file.record;
    for (const Highlight& h : kHighlightOrder) {
        const bool money = h.field == F::Value;
        if (money && record.value == 0)
            continue; // the entry shows nothing
        const QString text = money ? formatPlainMoney(record.value) : textOf(record, field(h.field));
        const qsizetype at = indexOf(text, needle, s.ignoreCase);
        if (at < 0)
            continue;
        int start = characterPosition(text, at);
        if (money)
            start = shownMoneyPosition(text, shownText(record, *entryDef(h.entry)), start);
        w.view.selectEntryText(h.entry, start, length);
    }
}

} // namespace lark
