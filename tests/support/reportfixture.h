#pragma once
// What the report tests share: reports rendered for their pages from
// catalogues made in a temporary folder, the text a rendered page holds, and
// answers for the report run's windows.

#include "catalogue/cataloguefile.h"
#include "reports/page.h"
#include "reports/reportrun.h"
#include "reports/reportwindows.h"
#include "support/catalogues.h"
#include "support/scriptedruntime.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lark::test {

// Reports rendered without windows, each from a catalogue of its own made for
// it; the label slots are the program's defaults during each case.
class RenderTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Writes a fresh catalogue holding `cards` and opens it as `file`.
    void openCards(const std::vector<CardRecord>& cards);
    // The pages of `report` over a fresh catalogue of `cards` (the render must succeed).
    report::Pages renderCards(const report::ReportDefinition& report, const std::vector<CardRecord>& cards,
        report::PageRange range = {});

    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    CatalogueFile file;

private:
    int m_files = 0;
};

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
