#pragma once
// The help window as Qt draws it: the manual's page in a QTextBrowser, beside
// it a pane of two tabs, "Contents" (the pages and their sections) and
// "Search" (a word field over the list of topics found; before anything is
// typed, every section's heading in alphabetical order). Links between the
// pages stay in the window; addresses on the web open in the browser.

#include "windows/help.h"
#include "windows/helpmanual.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace lark {

class HelpDialog : public QWidget
{
    Q_OBJECT
public:
    // Web addresses open through `runtime`, which must outlive the window.
    HelpDialog(Runtime& runtime, const HelpManual& manual, QWidget* parent = nullptr);

    // Shows the pane the model asks for: the contents at the contents page, or
    // the search with the model's words.
    void start(const HelpWindow& model);
    // Shows a topic's page at its heading, the words marked wherever they occur.
    void showTopic(const HelpTopic& topic, const QStringList& marked = {});

    // ---- For tests and tools ----
    QTextBrowser* browser() const { return m_browser; }
    QTabWidget* panes() const { return m_panes; }
    QTreeWidget* contents() const { return m_contents; }
    QLineEdit* searchField() const { return m_search; }
    QListWidget* results() const { return m_results; }
    QPushButton* backButton() const { return m_back; }
    // The topics the result list shows, top to bottom.
    std::vector<const HelpTopic*> shownResults() const;

private:
    void buildContents();
    void updateResults();
    void openResult(QListWidgetItem* item);
    void followLink(const QUrl& link);
    void markWords(const QStringList& words);
    void selectContentsItem(const QUrl& source);
    const HelpTopic* topicOf(const QListWidgetItem* item) const;

    Runtime& m_runtime;
    const HelpManual& m_manual;
    QTextBrowser* m_browser = nullptr;
    QTabWidget* m_panes = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_results = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
};

// Registers the help window's procedure: one window for the whole run, shown
// (or brought to the front) at the pane asked for; the procedure returns at once.
void registerHelpWindow(Runtime& runtime);

} // namespace lark
