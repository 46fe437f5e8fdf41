/*
 * Turns a folder of HTML pages into one flat list of topics and answers lookups over it. Loading
 * reads the contents page first, follows its page links once each and appends the headings it
 * finds, so the list is in reading order and ties in a search can fall back on it. Searches, the
 * keyword index and topic lookups hand out pointers into that list, so their results must not
 * outlive the manual they came from. An unreadable contents page gives an empty manual, not an
 * error.
 */
#include "windows/helpmanual.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace lark {

namespace {
    const QString kContentsPage = QStringLiteral("index.html");

    QUrl pageUrl(const QString& folder, const QString& page)
    {
        const QString path = folder + QLatin1Char('/') + page;
        // Resource paths begin with a colon, and a URL reaches them through the qrc scheme:
        // ":/manual/index.html" becomes "qrc:/manual/index.html".
        if (path.startsWith(QLatin1Char(':')))
            return QUrl(QStringLiteral("qrc") + path);
        return QUrl::fromLocalFile(path);
    }

    bool readPage(const QString& folder, const QString& page, QTextDocument& document)
    {
        QFile file(folder + QLatin1Char('/') + page);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        document.setHtml(QString::fromUtf8(file.readAll()));
        return true;
    }

    // The pages the contents page links to, in the order of their first link.
    QStringList linkedPages(const QTextDocument& contents)
    {
        // The contents page goes in first, so its own headings become topics too and a link back
        // to it is not added again.
        QStringList pages { kContentsPage };
        for (QTextBlock block = contents.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isAnchor())
                    continue;
                const QUrl link(format.anchorHref());
                const QString page = link.path();
                // The path leaves out the anchor, so "cardmenu.html#add" and "cardmenu.html#edit"
                // count as one page. A link to an anchor alone has an empty path and fails the
                // suffix test.
                if (link.scheme().isEmpty() && page.endsWith(QLatin1String(".html")) && !pages.contains(page))
                    pages << page;
            }
        }
        return pages;
    }

    QString blockAnchor(const QTextBlock& block)
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            if (!names.isEmpty())
                return names.first();
        }
        // The heading's fragments are asked first; its block format is the fallback when none of
        // them carries a name.
        const QStringList names = block.charFormat().anchorNames();
        return names.isEmpty() ? QString() : names.first();
    }

    void readTopics(const QString& folder, const QString& page, const QTextDocument& document,
        std::vector<HelpTopic>& topics)
    {
        // Starts at null for each page, so text above a page's first heading is dropped and not
        // added to the last topic of the page before.
        HelpTopic* current = nullptr;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            const QString text = block.text().simplified();
            if (level >= 1 && level <= 3 && !text.isEmpty()) {
                HelpTopic topic;
                topic.page = page;
                topic.anchor = blockAnchor(block);
                topic.title = text;
                topic.level = level;
                topic.url = pageUrl(folder, page);
                if (!topic.anchor.isEmpty())
                    topic.url.setFragment(topic.anchor);
                topics.push_back(std::move(topic));
                // Taken afresh after each push_back, because growing the vector may move the
                // topics and leave an older pointer dangling.
                current = &topics.back();
            } else if (current && !text.isEmpty()) {
                if (!current->text.isEmpty())
                    current->text += QLatin1Char('\n');
                current->text += text;
            }
        }
    }

    // How many of `words` begin with `word`.
    int matches(const QStringList& words, const QString& word)
    {
        return int(std::count_if(
            words.begin(), words.end(), [&word](const QString& w) { return w.startsWith(word); }));
    }
} // namespace

const HelpManual& HelpManual::builtIn()
{
    // Lives until the program ends, so topic pointers taken from this manual can be kept.
    static const HelpManual manual = load(QStringLiteral(":/manual"));
    return manual;
}

HelpManual HelpManual::load(const QString& folder)
{
    HelpManual manual;
    manual.m_folder = folder;
    QTextDocument contents;
    if (!readPage(folder, kContentsPage, contents))
        return manual;
    for (const QString& page : linkedPages(contents)) {
        QTextDocument document;
        // A linked page that cannot be opened is passed over, and it appears in neither the page
        // list nor the topics.
        if (!readPage(folder, page, document))
            continue;
        manual.m_pages << page;
        readTopics(folder, page, document, manual.m_topics);
    }
    return manual;
}

QUrl HelpManual::contentsUrl() const
{
    return pageUrl(m_folder, kContentsPage);
}

QString HelpManual::styleSheet() const
{
    QFile file(m_folder + QStringLiteral("/manual.css"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList HelpManual::words(const QString& text)
{
    // Punctuation separates words, so "Card #12's" gives "card", "12" and "s". Queries and topics
    // are split by this same rule, which lets them be compared directly.
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}\\p{N}]+"));
    QStringList out;
    for (auto it = wordPattern.globalMatch(text); it.hasNext();)
        out << it.next().captured().toLower();
    return out;
}

std::vector<const HelpTopic*> HelpManual::search(const QString& text) const
{
    const QStringList wanted = words(text);
    if (wanted.isEmpty())
        return {};
    struct Hit
    {
        const HelpTopic* topic;
        int headingHits;
        int textHits;
    };
    std::vector<Hit> hits;
    for (const HelpTopic& topic : m_topics) {
        const QStringList heading = words(topic.title);
        const QStringList body = words(topic.text);
        Hit hit { &topic, 0, 0 };
        bool all = true;
        for (const QString& word : wanted) {
            const int inHeading = matches(heading, word);
            const int inText = matches(body, word);
            if (inHeading + inText == 0) {
                all = false;
                break;
            }
            // A heading scores one per wanted word, however often it repeats it. Text hits stop at
            // five per word so that one frequent word cannot swamp the rest: nine "card" and two
            // "pack" score 5 + 2 = 7.
            hit.headingHits += inHeading > 0 ? 1 : 0;
            hit.textHits += std::min(inText, 5);
        }
        if (all)
            hits.push_back(hit);
    }
    // Text hits decide only between equal heading scores, and the stable sort leaves full ties in
    // reading order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.headingHits != b.headingHits)
            return a.headingHits > b.headingHits;
        return a.textHits > b.textHits;
    });
    std::vector<const HelpTopic*> out;
    for (const Hit& hit : hits)
        out.push_back(hit.topic);
    return out;
}

std::vector<const HelpTopic*> HelpManual::keywordIndex() const
{
    std::vector<const HelpTopic*> out;
    for (const HelpTopic& topic : m_topics) {
        if (topic.level >= 2)
            out.push_back(&topic);
    }
    std::stable_sort(out.begin(), out.end(), [](const HelpTopic* a, const HelpTopic* b) {
        return QString::localeAwareCompare(a->title.toLower(), b->title.toLower()) < 0;
    });
    return out;
}

const HelpTopic* HelpManual::topicAt(const QString& page, const QString& anchor) const
{
    for (const HelpTopic& topic : m_topics) {
        // With no anchor the level must be 1, so a section heading that lacks an id is not
        // mistaken for the page's title.
        if (topic.page == page && (anchor.isEmpty() ? topic.level == 1 : topic.anchor == anchor))
            return &topic;
    }
    return nullptr;
}

} // namespace lark
