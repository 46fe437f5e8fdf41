#pragma once
// What the report tests share: catalogues made in a temporary folder, the text
// a rendered page holds, and answers for the report run's windows.

#include "catalogue/cataloguefile.h"
#include "reports/page.h"
#include "reports/reportwindows.h"
#include "support/catalogues.h"
#include "support/scriptedruntime.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace lark::test {

// `count` cards named "Card 0001", "Card 0002", ... in that order.
std::vector<CardRecord> numberedCards(int count);

// The texts of a page, in reading order (top to bottom, left to right).
QStringList pageTexts(const report::Page& page);
// The texts of every page, page after page.
QStringList allTexts(const report::Pages& pages);
// The detail rules on a page: one per entry of a short report.
int ruleCount(const report::Page& page);
// The text items of a page whose text is `text`.
std::vector<report::TextItem> itemsWithText(const report::Page& page, const QString& text);

// How the test answers a run's progress window: it opens, then its timer ticks
// until the run closes it, or "Cancel" is pressed after `cancelAfterTicks` ticks.
struct ProgressScript
{
    int cancelAfterTicks = -1;
    std::function<void(const report::ProgressWindow&)> onRedraw; // at every redraw
    // What happened:
    int ticks = 0;
    std::vector<int> percents; // at each redraw
    QStringList percentTexts;
    QString title;
    bool opened = false;
};
void answerProgress(ScriptedRuntime& rt, ProgressScript& script);

} // namespace lark::test
