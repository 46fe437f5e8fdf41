/*
 * Stands in for the main window by keeping each thing the logic sets in a plain field and writing
 * a log line for it. Events travel the other way: the logic binds a sink with setEventSink(), and
 * send() passes the test's events straight to it, within the call. The list is held twice, as a
 * pointer to the logic's lines and as `rows`, a copy updated only by the notices the logic gives.
 * Comparing the two at the next selection shows whether the notices matched the real changes.
 */
#include "support/recordingview.h"

#include "mainwindow/editing.h"

#include <gtest/gtest.h>

namespace lark::test {

RecordingView::RecordingView() = default;

void RecordingView::send(const Event& event)
{
    // The assertion returns from here when no sink is bound, since calling an empty std::function
    // would throw.
    ASSERT_TRUE(m_sink) << "the logic has not bound the view";
    m_sink(event);
}

void RecordingView::choose(Control control)
{
    send(Event { control, EventKind::Accepted, 0, {} });
}

void RecordingView::setEventSink(std::function<void(const Event&)> sink)
{
    m_sink = std::move(sink);
}

void RecordingView::open()
{
    log << QStringLiteral("open");
    opened = true;
}

void RecordingView::runEventLoop()
{
    log << QStringLiteral("runEventLoop");
    loopRan = true;
    // The test's script runs inside this call, and the loop counts as ended when it returns.
    if (whileRunning)
        whileRunning(*this);
}

void RecordingView::closeWindow()
{
    log << QStringLiteral("closeWindow");
    closed = true;
}

void RecordingView::setWindowCaption(const QString& text)
{
    log << QStringLiteral("setWindowCaption ") + text;
    caption = text;
}

void RecordingView::setStatusText(const QString& text)
{
    log << QStringLiteral("setStatusText ") + text;
    status = text;
}

void RecordingView::redraw()
{
    log << QStringLiteral("redraw");
    ++redraws;
}

void RecordingView::setEnabled(Control control, bool on)
{
    log << QStringLiteral("setEnabled %1 %2").arg(controlName(control)).arg(on);
    enabled[control] = on;
}

bool RecordingView::isEnabled(Control control) const
{
    // Looking up with find() leaves the map as it is, so a control never told stays absent and
    // counts as enabled.
    const auto it = enabled.find(control);
    return it == enabled.end() || it->second;
}

void RecordingView::setFocus(Control control)
{
    log << QStringLiteral("setFocus ") + controlName(control);
    // `focus` records what the logic asked for; `focused`, which focusedEntry() returns, is not
    // moved along with it.
    focus = control;
}

void RecordingView::setText(Control control, const QString& text)
{
    log << QStringLiteral("setText %1 %2").arg(controlName(control), text);
    texts[control] = text;
    // Text set by the logic replaces what the focused entry shows and clears its changed mark, so
    // it does not pass for typing.
    if (control == focused.entry) {
        focused.text = text;
        focused.changed = false;
    }
}

QString RecordingView::text(Control control) const
{
    const auto it = texts.find(control);
    return it == texts.end() ? QString() : it->second;
}

void RecordingView::place(Control control, const Placement& placement)
{
    log << QStringLiteral("place ") + controlName(control);
    placements[control] = placement;
}

QSize RecordingView::sizeOf(Control control) const
{
    const auto it = placements.find(control);
    // A control never placed gives QSize(), which is invalid (-1 by -1), while a placed one
    // without a width or height gives 0 for that side.
    if (it == placements.end())
        return {};
    return QSize(it->second.width.value_or(0), it->second.height.value_or(0));
}

QString RecordingView::tabCaption(int number) const
{
    return number >= 1 && number <= tabs.size() ? tabs[number - 1] : QString();
}

void RecordingView::addTab(const QString& text)
{
    log << QStringLiteral("addTab ") + text;
    tabs << text;
}

void RecordingView::removeTab(int number)
{
    log << QStringLiteral("removeTab %1").arg(number);
    ASSERT_GT(number, 1) << "the tab ALL is fixed";
    ASSERT_LE(number, tabs.size());
    tabs.removeAt(number - 1);
    // Only a selection past the end is corrected: with three tabs and tab 3 selected, removing any
    // leaves 2 selected. Otherwise the number stays, even if it now means the following tab.
    if (tab > tabs.size())
        tab = int(tabs.size());
}

void RecordingView::setTabCaption(int number, const QString& text)
{
    log << QStringLiteral("setTabCaption %1 %2").arg(number).arg(text);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, tabs.size());
    tabs[number - 1] = text;
}

void RecordingView::selectTab(int number)
{
    log << QStringLiteral("selectTab %1").arg(number);
    tab = number;
}

void RecordingView::showListLines(const ListLines* lines)
{
    // The pointer is kept for later notices, so the lines must outlive their use here; null
    // empties the list. The rows are read afresh, so no check is due.
    m_lines = lines;
    rows.clear();
    for (int i = 1; lines && i <= lines->lineCount(); ++i)
        rows << lines->lineText(i);
    // The log entry is named "setListRows", not after the method, and tests that search the log
    // depend on that.
    log << QStringLiteral("setListRows %1").arg(rows.size());
    line = 0;
    m_linesTold = false;
}

// The selection moves with its line, as a list view's does; it goes with it.
void RecordingView::listLinesChanged(int first, int count)
{
    log << QStringLiteral("listLinesChanged %1 %2").arg(first).arg(count);
    ASSERT_TRUE(m_lines && first >= 1 && count >= 1 && first + count - 1 <= rows.size());
    for (int i = first; i < first + count; ++i)
        rows[i - 1] = m_lines->lineText(i);
    m_linesTold = true;
}

void RecordingView::listLinesInserted(int first, int count)
{
    log << QStringLiteral("listLinesInserted %1 %2").arg(first).arg(count);
    // The logic must add the lines to its own list before telling of them, as their texts are read
    // from there. `first` may be one past the last row, which appends.
    ASSERT_TRUE(m_lines && first >= 1 && count >= 1 && first <= rows.size() + 1);
    for (int i = first; i < first + count; ++i)
        rows.insert(i - 1, m_lines->lineText(i));
    if (line >= first)
        line += count;
    m_linesTold = true;
}

void RecordingView::listLinesRemoved(int first, int count)
{
    log << QStringLiteral("listLinesRemoved %1 %2").arg(first).arg(count);
    ASSERT_TRUE(m_lines && first >= 1 && count >= 1 && first + count - 1 <= rows.size());
    rows.remove(first - 1, count);
    if (line >= first + count)
        line -= count;
    else if (line >= first)
        line = 0;
    m_linesTold = true;
}

void RecordingView::checkLines() const
{
    QStringList lines;
    for (int i = 1; m_lines && i <= m_lines->lineCount(); ++i)
        lines << m_lines->lineText(i);
    // Comparing all the lines also catches a change outside the range that was told.
    EXPECT_EQ(rows, lines) << "the list was told of other changes than its lines had";
}

void RecordingView::selectListLine(int number)
{
    // The logic selects a line once it has told the list of its changes.
    if (m_linesTold) {
        // The check waits until now because the copy may rightly lag between two notices of one
        // update. It runs only after a notice, so a change told by none is not noticed here.
        checkLines();
        m_linesTold = false;
    }
    log << QStringLiteral("selectListLine %1").arg(number);
    line = number;
}

void RecordingView::showRecord(const CardRecord& record)
{
    log << QStringLiteral("showRecord");
    shown = record;
    // The entry holding the focus shows its field afresh, as the window's does.
    if (const EntryDef* entry = entryDef(focused.entry)) {
        focused.text = shownText(record, *entry);
        focused.changed = false;
    }
}

void RecordingView::selectEntryText(Control entry, int start, int length)
{
    log << QStringLiteral("selectEntryText %1 %2 %3").arg(controlName(entry)).arg(start).arg(length);
    // Selecting text counts as moving the focus to the entry; the range itself is only logged.
    focus = entry;
}

void RecordingView::setChoices(Control combo, const QStringList& list)
{
    log << QStringLiteral("setChoices ") + controlName(combo);
    choices[combo] = list;
}

void RecordingView::setChecked(Control checkBox, bool on)
{
    log << QStringLiteral("setChecked %1 %2").arg(controlName(checkBox)).arg(on);
    checked[checkBox] = on;
}

void RecordingView::setLetter(int value)
{
    log << QStringLiteral("setLetter %1").arg(value);
    letter = value;
}

void RecordingView::setPicture(const QString& file)
{
    log << QStringLiteral("setPicture ") + file;
    picture = file;
}

void RecordingView::setEntriesReadOnly(bool readOnly)
{
    // Only a change of state is logged, so repeated calls with the same value, or a first call
    // with false, add no line.
    if (readOnly != entriesReadOnly)
        log << QStringLiteral("setEntriesReadOnly %1").arg(readOnly);
    entriesReadOnly = readOnly;
}

} // namespace lark::test
