/*
 * Renders reports from throwaway catalogues and reads the pages back as texts, rules and items
 * that a test can compare. renderCards goes through openCards, which leaves the new catalogue open
 * in the fixture's file until the next openCards or TearDown closes it. The page helpers are free
 * functions that keep no state between calls. answerProgress queues a window answer that plays the
 * event loop for a run by firing its timers, and notes what it sees in the caller's script.
 */
#include "support/reportfixture.h"

#include "catalogue/labelslots.h"
#include "runtime/errorstate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lark::test {

void RenderTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    labelSlots().setDefaults();
    labelSlots().resetToDefaults();
}

void RenderTest::TearDown()
{
    labelSlots().resetToDefaults();
    file.close();
}

void RenderTest::openCards(const std::vector<CardRecord>& cards)
{
    file.close();
    // The counter goes up before it is used, so a test's first catalogue is 1.lkp and the next
    // 2.lkp; no name comes twice in one folder.
    file.name = makeCatalogue(dir.filePath(QStringLiteral("%1.lkp").arg(++m_files)), cards);
    EXPECT_TRUE(file.open()) << describeError().toStdString();
}

report::Pages RenderTest::renderCards(
    const report::ReportDefinition& report, const std::vector<CardRecord>& cards, report::PageRange range)
{
    openCards(cards);
    report::RenderOutcome outcome = report::renderReport(report, file, range);
    EXPECT_TRUE(outcome.ok);
    return std::move(outcome.pages);
}

std::vector<CardRecord> numberedCards(int count)
{
    std::vector<CardRecord> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back(
            card(QStringLiteral("Card %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Acme")));
    return cards;
}

QStringList pageTexts(const report::Page& page)
{
    std::vector<const report::TextItem*> texts;
    for (const report::DrawItem& item : page.items) {
        if (const auto* text = std::get_if<report::TextItem>(&item))
            texts.push_back(text);
    }
    // Tops are compared exactly, so a text even slightly lower comes after the whole line above
    // it. Texts at the same position keep their drawing order, because the sort is stable.
    std::stable_sort(texts.begin(), texts.end(), [](const report::TextItem* a, const report::TextItem* b) {
        return a->box.top() != b->box.top() ? a->box.top() < b->box.top() : a->box.left() < b->box.left();
    });
    QStringList out;
    for (const report::TextItem* t : texts)
        out << t->text;
    return out;
}

QStringList allTexts(const report::Pages& pages)
{
    QStringList out;
    for (const report::Page& page : pages)
        out << pageTexts(page);
    return out;
}

int ruleCount(const report::Page& page)
{
    return int(std::count_if(page.items.begin(), page.items.end(),
        [](const report::DrawItem& item) { return std::holds_alternative<report::LineItem>(item); }));
}

std::vector<report::TextItem> itemsWithText(const report::Page& page, const QString& text)
{
    std::vector<report::TextItem> found;
    for (const report::DrawItem& item : page.items) {
        if (const auto* t = std::get_if<report::TextItem>(&item); t && t->text == text)
            found.push_back(*t);
    }
    return found;
}

void answerProgress(ScriptedRuntime& rt, ProgressScript& script)
{
    // Only queued here: the script is held by reference and filled when the window runs, so it
    // must outlive that run.
    rt.answerWindow<report::ProgressWindow>([&rt, &script](report::ProgressWindow& window) {
        bool closed = false;
        window.redraw = [&] {
            script.percents.push_back(window.percent);
            script.percentTexts << window.percentText;
            script.title = window.title;
            if (script.onRedraw)
                script.onRedraw(window);
        };
        window.close = [&] { closed = true; };
        script.opened = true;
        window.opened();
        while (!closed) {
            const std::vector<int> timers = rt.runningTimers();
            if (timers.empty())
                break;
            // With cancelAfterTicks at 2 the timer fires twice and cancel comes in place of a
            // third tick; at -1 it never comes. No tick follows a cancel, so cancel itself has to
            // close the window for the check below to pass.
            if (script.cancelAfterTicks >= 0 && script.ticks == script.cancelAfterTicks) {
                window.cancel();
                break;
            }
            EXPECT_EQ(rt.timerInterval(timers.front()), 0) << "the run ticks as fast as the loop turns";
            rt.fireTimer(timers.front());
            ++script.ticks;
        }
        EXPECT_TRUE(closed) << "the run closes its progress window";
        // Both callbacks refer to things outside the window, `closed` among them, which ends with
        // this answer.
        window.redraw = nullptr;
        window.close = nullptr;
        return WindowResult::Completed;
    });
}

} // namespace lark::test
