#pragma once
// The manual behind the Help menu: HTML pages written for collectors, built
// into the program (resource folder ":/manual", from docs/manual/), read here
// into topics that the help window lists and searches. No widgets: the help
// window (windows/qt/) shows what this finds.
//
//     const HelpManual& manual = HelpManual::builtIn();
//     for (const HelpTopic* topic : manual.search("duplicate card"))
//         show(topic->url());
//
// A topic is a heading of a page (h1, h2 or h3) with the text that follows it
// up to the next heading. The pages come in the order the contents page
// (index.html) first links to them; a page it does not link to is left out.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace lark {

struct HelpTopic
{
    QString page; // "cardmenu.html"
    QString anchor; // the heading's id; empty for a page without one
    QString title; // the heading's text, as shown
    int level = 1; // 1 for the page's title, 2 and 3 for its sections
    QString text; // the plain text under the heading
    QUrl url; // where the viewer shows it: the page, at the heading's anchor
};

class HelpManual
{
public:
    // The manual built into the program; read once, on first use.
    static const HelpManual& builtIn();
    // The manual of a folder holding index.html (":/manual" or docs/manual).
    static HelpManual load(const QString& folder);

    bool isEmpty() const { return m_topics.empty(); }
    QUrl contentsUrl() const; // index.html
    // The pages' style sheet (manual.css), for a viewer that does not follow <link>.
    QString styleSheet() const;
    QStringList pages() const { return m_pages; } // in the order of the contents
    const std::vector<HelpTopic>& topics() const { return m_topics; } // page by page, in reading order

    // The topics that hold every word of `words` (letter case ignored; a word
    // matches the words it begins), best first: those whose heading holds the
    // words, then by how often the text does, then in reading order. Blank
    // `words` find nothing.
    std::vector<const HelpTopic*> search(const QString& words) const;
    // Every section heading (levels 2 and 3) in alphabetical order: the keyword
    // list the search shows before anything is typed.
    std::vector<const HelpTopic*> keywordIndex() const;
    // The topic of a page and anchor (an empty anchor: the page's title); null if none.
    const HelpTopic* topicAt(const QString& page, const QString& anchor) const;

    // The words a text is searched by: runs of letters and digits, lower case.
    static QStringList words(const QString& text);

private:
    QString m_folder;
    QStringList m_pages;
    std::vector<HelpTopic> m_topics;
};

} // namespace lark
