#include "mainwindow/find.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/commands.h"
#include "mainwindow/editing.h"
#include "mainwindow/editlists.h"
#include "mainwindow/entryedit.h"
#include "mainwindow/entryfields.h"
#include "mainwindow/findprompt.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <utility>

namespace lark {

namespace {

    QString noMatchText()
    {
        return QStringLiteral("No Matching Card Entries Were Found");
    }

    QString noMatchCaption()
    {
        return QStringLiteral("Find Matching Card Entries");
    }

    // The entries searched for the highlighting, in their order.
    struct Highlight
    {
        Control entry;
        int field;
    };
    constexpr Highlight kHighlightOrder[] = {
        { Control::Artist, F::Artist },
        { Control::Location, F::Location },
        { Control::Media, F::Media },
        { Control::Producer, F::Producer },
        { Control::Condition, F::Condition },
        { Control::Value, F::Value },
        { Control::Label, F::Label },
        { Control::CopyDate, F::CopyDate },
        { Control::LentTo, F::LentTo },
        { Control::Rating, F::Rating },
        { Control::Engineer, F::Engineer },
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
        for (Control c : { Control::Save, Control::QuenbySave, Control::Undo, Control::QuenbyUndo })
            disableControl(w, c);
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
    return QStringLiteral("Has \"") + clip(findString) + QLatin1Char('"');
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

void searchCatalogue(CatalogueFile& file, const QString& needle, bool ignoreCase, Queue<IndexRow>& matches)
{
    matches.clear();
    file.set();
    if (!file.next())
        return; // the header record (or nothing at all)
    while (file.next()) {
        if (file.record.deleted == 0 && recordMatches(file.record, needle, ignoreCase))
            matches.append(matchRow(file.position(), file.record));
    }
    matches.sort(&sortKeyLess); // stable: equal keys stay in record order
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
    if (s.ignoreCase)
        s.findString = upperByCharacter(s.findString);

    // The displayed card is settled as a click on another line would.
    if (!saveMarkedCard(w))
        return;

    // The search reads every record through the buffer: the displayed card stays in it.
    CatalogueFile& f = w.file;
    const CardRecord buffer = f.record;
    const qint32 position = f.position();
    Queue<IndexRow> matches;
    searchCatalogue(f, clip(s.findString), s.ignoreCase, matches);
    f.record = buffer;
    if (position != 0)
        positionKeepingBuffer(w, position);
    clearError();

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
    if (!s.undoQueue.empty()) {
        enableControl(w, Control::Undo);
        enableControl(w, Control::QuenbyUndo);
    }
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
