/*
 * Shows the manual, with the browser's source as the one record of where the reader is. The
 * buttons, the contents tree, the search results and the links change that source or scroll within
 * it, and its change signal brings the tree's selection back in step. Search rows hold positions
 * in the manual's topic list, which topicOf() turns back into topics. The registered procedure
 * keeps one window, makes it on demand and hands it each new request.
 */
#include "windows/qt/helpdialog.h"

#include "runtime/qt/pictures.h"
#include "runtime/texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lark {

namespace {
    // Holds a different value in each list: the topic's URL in the contents tree, its index in the
    // manual's topics in the search results.
    constexpr int kTopicRole = Qt::UserRole;

    // A relative link such as "page.html#part" has no scheme and counts as the manual's; http or
    // mailto does not.
    bool isManualLink(const QUrl& url)
    {
        return url.scheme().isEmpty() || url.scheme() == QLatin1String("qrc")
            || url.scheme() == QLatin1String("file");
    }

    QUrl withoutFragment(QUrl url)
    {
        url.setFragment(QString());
        return url;
    }

    // A screen reader meets the help window as a window of its own, as it meets
    // the dialogs; a plain top-level widget would be a nameless client area.
    QAccessibleInterface* helpWindowAccessible(const QString& className, QObject* object)
    {
        // The name must match the class's full name with its namespace; after a renaming the test
        // would quietly stop matching. Null for other classes leaves them to Qt's other factories.
        if (className == QLatin1String("lark::HelpDialog") && object && object->isWidgetType())
            return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
        return nullptr;
    }
} // namespace

HelpDialog::HelpDialog(Runtime& runtime, const HelpManual& manual, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_runtime(runtime)
    , m_manual(manual)
{
    // A static initialiser runs once in the program's life, so opening the help again does not
    // install the factory a second time.
    static const bool accessibleAsAWindow = [] {
        QAccessible::installFactory(&helpWindowAccessible);
        return true;
    }();
    (void)accessibleAsAWindow;
    setWindowTitle(helpTitle());
    setAccessibleName(helpTitle());
    setWindowIcon(programIcon());
    resize(940, 660);
    // Escape closes the help window, as it closes every other window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* home = new QPushButton(WindowsText::tr("&Contents"), this);
    m_back = new QPushButton(WindowsText::tr("&Back"), this);
    m_forward = new QPushButton(WindowsText::tr("&Forward"), this);
    auto* close = new QPushButton(WindowsText::tr("C&lose"), this);
    // Both start disabled, as there is no history yet; the browser's availability signals switch
    // them from then on.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : { home, m_back, m_forward })
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);

    m_contents = new QTreeWidget;
    m_contents->setHeaderHidden(true);
    m_contents->setAccessibleName(WindowsText::tr("Contents"));
    buildContents();

    auto* searchPane = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPane);
    auto* searchLabel = new QLabel(WindowsText::tr("&Type the words to find:"));
    m_search = new QLineEdit;
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(WindowsText::tr("Words to find"));
    searchLabel->setBuddy(m_search);
    auto* resultsLabel = new QLabel(WindowsText::tr("&Select a topic, then press Enter:"));
    m_results = new QListWidget;
    m_results->setAccessibleName(WindowsText::tr("Topics found"));
    resultsLabel->setBuddy(m_results);
    auto* display = new QPushButton(WindowsText::tr("&Display"));
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(resultsLabel);
    searchLayout->addWidget(m_results, 1);
    searchLayout->addWidget(display, 0, Qt::AlignRight);

    m_panes = new QTabWidget;
    m_panes->addTab(m_contents, WindowsText::tr("Contents"));
    m_panes->addTab(searchPane, WindowsText::tr("Search"));

    m_browser = new QTextBrowser;
    // With link opening off, a click does not load anything by itself but arrives as
    // anchorClicked, where followLink() decides between the manual and the web.
    m_browser->setOpenLinks(false);
    // Must be set before the first page is loaded: a document applies its default style sheet to
    // HTML set afterwards, not to what it already holds.
    m_browser->document()->setDefaultStyleSheet(m_manual.styleSheet());
    m_browser->setAccessibleName(WindowsText::tr("Help page"));

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_panes);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 290, 650 });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(home, &QPushButton::clicked, this, [this] { m_browser->setSource(m_manual.contentsUrl()); });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpDialog::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpDialog::selectContentsItem);
    // Activation covers the keyboard, and a double click where the platform asks for one; the
    // itemClicked connection below makes a single click enough.
    connect(m_contents, &QTreeWidget::itemActivated, this,
        [this](QTreeWidgetItem* item) { m_browser->setSource(item->data(0, kTopicRole).toUrl()); });
    connect(m_contents, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* item) { m_browser->setSource(item->data(0, kTopicRole).toUrl()); });
    connect(m_search, &QLineEdit::textChanged, this, &HelpDialog::updateResults);
    // Return takes the current result, or the first if none is current; with an empty list it does
    // nothing.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_results->count() > 0)
            openResult(m_results->currentItem() ? m_results->currentItem() : m_results->item(0));
    });
    connect(m_results, &QListWidget::itemActivated, this, &HelpDialog::openResult);
    connect(m_results, &QListWidget::itemClicked, this, &HelpDialog::openResult);
    connect(display, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_results->currentItem())
            openResult(item);
    });

    // The search field is still empty, so this fills the list with the keyword index.
    updateResults();
    // Comes after the connections, so that this first page already selects its entry in the
    // contents tree.
    m_browser->setSource(m_manual.contentsUrl());
}

void HelpDialog::start(const HelpWindow& model)
{
    if (model.start == HelpStart::Search) {
        m_panes->setCurrentIndex(1);
        // A changed text refills the results through textChanged; the page on show stays until a
        // result is opened. Selecting the words lets the next typing replace them.
        m_search->setText(model.words);
        m_search->selectAll();
        m_search->setFocus(Qt::OtherFocusReason);
    } else {
        m_panes->setCurrentIndex(0);
        m_browser->setSource(m_manual.contentsUrl());
        m_contents->setFocus(Qt::OtherFocusReason);
    }
}

void HelpDialog::showTopic(const HelpTopic& topic, const QStringList& marked)
{
    // The reader may have scrolled away from a heading whose URL is still the source, so it is
    // scrolled to again rather than loaded.
    if (m_browser->source() == topic.url && !topic.anchor.isEmpty())
        m_browser->scrollToAnchor(topic.anchor);
    else
        m_browser->setSource(topic.url);
    // Must follow setSource(): the source change runs selectContentsItem(), which clears the marks
    // and would wipe these out.
    markWords(marked);
}

std::vector<const HelpTopic*> HelpDialog::shownResults() const
{
    std::vector<const HelpTopic*> out;
    for (int row = 0; row < m_results->count(); ++row)
        out.push_back(topicOf(m_results->item(row)));
    return out;
}

// Turns the flat topic list into a tree of two levels, relying on its order: a section goes under
// the last page before it. Levels 1, 2, 3, 2, 1 give two pages, the first with two sections; the
// level 3 topic gets no entry. The first topic becomes a page whatever its level, so a section has
// a parent.
void HelpDialog::buildContents()
{
    QTreeWidgetItem* page = nullptr;
    for (const HelpTopic& topic : m_manual.topics()) {
        if (topic.level == 1 || !page) {
            page = new QTreeWidgetItem(m_contents, { topic.title });
            page->setData(0, kTopicRole, topic.url);
            page->setExpanded(false);
        } else if (topic.level == 2) {
            auto* item = new QTreeWidgetItem(page, { topic.title });
            item->setData(0, kTopicRole, topic.url);
        }
    }
}

void HelpDialog::updateResults()
{
    const QString words = m_search->text();
    const std::vector<const HelpTopic*> topics
        = words.trimmed().isEmpty() ? m_manual.keywordIndex() : m_manual.search(words);
    m_results->clear();
    for (const HelpTopic* topic : topics) {
        // A section's row names its page in brackets, which tells equal headings on different
        // pages apart; a page's own row does not repeat its title.
        const HelpTopic* page = m_manual.topicAt(topic->page, {});
        QString text = topic->title;
        if (page && page != topic)
            text += QStringLiteral("  (%1)").arg(page->title);
        auto* item = new QListWidgetItem(text, m_results);
        // The pointer difference is the topic's index, so the topics must be elements of the
        // manual's own list and not copies. The third topic is stored as 2, which topicOf() uses
        // to find it again.
        item->setData(kTopicRole, int(topic - m_manual.topics().data()));
    }
    // Gives Return and Display a result to open at once. Making a row current is neither a click
    // nor an activation, so no page opens while the reader types.
    if (m_results->count() > 0)
        m_results->setCurrentRow(0);
}

void HelpDialog::openResult(QListWidgetItem* item)
{
    if (const HelpTopic* topic = topicOf(item))
        showTopic(*topic, HelpManual::words(m_search->text()));
}

const HelpTopic* HelpDialog::topicOf(const QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const int index = item->data(kTopicRole).toInt();
    const auto& topics = m_manual.topics();
    // An index outside the list gives null, which openResult() takes as nothing to open.
    return index >= 0 && index < int(topics.size()) ? &topics[std::size_t(index)] : nullptr;
}

void HelpDialog::followLink(const QUrl& link)
{
    if (!isManualLink(link)) {
        m_runtime.openUrl(link.toString());
        return;
    }
    // Resolved against the page on show: from "qrc:/a.html", "#part" gives "qrc:/a.html#part" and
    // "b.html" gives "qrc:/b.html".
    const QUrl target = m_browser->source().resolved(link);
    // A jump within the page only scrolls. The source stays as it is, so the search marks and the
    // tree's selection are kept.
    if (withoutFragment(target) == withoutFragment(m_browser->source()) && !target.fragment().isEmpty())
        m_browser->scrollToAnchor(target.fragment());
    else
        m_browser->setSource(target);
}

// Marks are extra selections, painted over the page without changing its document. The search
// ignores case and also matches inside longer words, so "card" is marked in "Cards". The new list
// replaces the old one, so an empty word list removes the marks.
void HelpDialog::markWords(const QStringList& words)
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 236, 120));
    for (const QString& word : words) {
        QTextCursor found = m_browser->document()->find(word);
        while (!found.isNull()) {
            marks.push_back({ found, marked });
            // Searching on from the last match moves forward through the document until a null
            // cursor ends the loop.
            found = m_browser->document()->find(word, found);
        }
    }
    m_browser->setExtraSelections(marks);
}

void HelpDialog::selectContentsItem(const QUrl& source)
{
    // A page of its own clears the marks of an earlier search.
    m_browser->setExtraSelections({});
    const QUrl page = withoutFragment(source);
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_contents->topLevelItem(i);
        // The page is matched without its fragment first, then a section by its full URL. A
        // heading with no entry of its own, such as a level 3 one, therefore selects its page; a
        // source that matches no page leaves the selection alone.
        if (withoutFragment(item->data(0, kTopicRole).toUrl()) == page) {
            QTreeWidgetItem* shown = item;
            for (int c = 0; c < item->childCount(); ++c) {
                if (item->child(c)->data(0, kTopicRole).toUrl() == source)
                    shown = item->child(c);
            }
            // Keeps the tree from signalling this move, which follows the browser and is not the
            // reader's choice.
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentItem(shown);
            return;
        }
    }
}

void registerHelpWindow(Runtime& runtime)
{
    runtime.registerWindow<HelpWindow>([&runtime](HelpWindow& model) {
        // One window for the run; it closes with the main window it was opened from.
        static QPointer<HelpDialog> window;
        // The window deletes itself on closing, which sets the QPointer to null; the next request
        // then builds a new one. While it is open, a request reuses it with its history.
        if (!window) {
            window = new HelpDialog(runtime, HelpManual::builtIn(), QApplication::activeWindow());
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        window->start(model);
        window->show();
        window->raise();
        window->activateWindow();
        return WindowResult::Completed;
    });
}

} // namespace lark
