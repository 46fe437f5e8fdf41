/*
 * Keeps the undo history in one vector divided by m_done: the steps below that index are done, and
 * the step at it is the next to redo. stepBack and stepForward move only the index, so the caller
 * runs the step's own undo or redo. The take and put-back calls change both vector and index
 * together, since m_done must stay within the vector's size.
 */
#include "mainwindow/undolist.h"

namespace lark {

UndoStep::~UndoStep() = default;

QSet<qint32> UndoStep::records() const
{
    // A pointer of 0 names no record; the set merges records named twice.
    QSet<qint32> held;
    for (const UndoRow& row : rows()) {
        if (row.pointer != 0)
            held.insert(row.pointer);
        if (row.oldPointer != 0)
            held.insert(row.oldPointer);
    }
    return held;
}

UndoList::UndoList() = default;
UndoList::~UndoList() = default;
UndoList::UndoList(UndoList&&) noexcept = default;
UndoList& UndoList::operator=(UndoList&&) noexcept = default;

QList<UndoRow> UndoList::rows() const
{
    QList<UndoRow> all;
    for (size_t i = 0; i < m_done; ++i)
        all += m_steps[i]->rows();
    return all;
}

void UndoList::push(std::unique_ptr<UndoStep> step)
{
    clearRedo();
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
}

UndoStep* UndoList::lastDone() const
{
    return m_done == 0 ? nullptr : m_steps[m_done - 1].get();
}

UndoStep* UndoList::nextToRedo() const
{
    return canRedo() ? m_steps[m_done].get() : nullptr;
}

UndoStep* UndoList::done(int index) const
{
    return index >= 0 && size_t(index) < m_done ? m_steps[size_t(index)].get() : nullptr;
}

void UndoList::stepBack()
{
    if (m_done > 0)
        --m_done;
}

void UndoList::stepForward()
{
    if (canRedo())
        ++m_done;
}

std::vector<std::unique_ptr<UndoStep>> UndoList::takeDoneAfter(int index)
{
    std::vector<std::unique_ptr<UndoStep>> taken;
    // With index 1 and four steps done, first is 2: steps 2 and 3 move out and m_done becomes 2.
    // Index -1 takes all steps done.
    const size_t first = size_t(std::max(index + 1, 0));
    if (first >= m_done)
        return taken;
    for (size_t i = first; i < m_done; ++i)
        taken.push_back(std::move(m_steps[i]));
    // The moved-from slots hold null pointers now, so they must go before another method reads
    // them.
    m_steps.erase(m_steps.begin() + qsizetype(first), m_steps.begin() + qsizetype(m_done));
    m_done = first;
    return taken;
}

void UndoList::putBackDone(std::vector<std::unique_ptr<UndoStep>> steps)
{
    const size_t count = steps.size();
    // Inserting at m_done keeps the steps to redo behind those put back.
    m_steps.insert(m_steps.begin() + qsizetype(m_done), std::make_move_iterator(steps.begin()),
        std::make_move_iterator(steps.end()));
    m_done += count;
}

std::unique_ptr<UndoStep> UndoList::takeLastDone()
{
    if (m_done == 0)
        return nullptr;
    std::unique_ptr<UndoStep> step = std::move(m_steps[m_done - 1]);
    m_steps.erase(m_steps.begin() + qsizetype(m_done - 1));
    --m_done;
    return step;
}

void UndoList::clearRedo()
{
    m_steps.resize(m_done);
}

void UndoList::clear()
{
    m_steps.clear();
    m_done = 0;
}

QSet<qint32> UndoList::heldRecords() const
{
    QSet<qint32> held;
    for (const auto& step : m_steps)
        held.unite(step->records());
    return held;
}

} // namespace lark
