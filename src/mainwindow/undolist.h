#pragma once
// The undo list of the main window: one object per action the collector took
// (a save, a new card saved, a delete, a new entry or copy started, an import),
// each able to take itself back and to take itself forward again. Undo takes
// back the last action done, Redo does again the last one taken back, until a
// new action clears what could be done again.
//
// Every step names the records it needs by position; the purging scan keeps
// all of them in the file (heldRecords()), on both sides, so that an undo or a
// redo after a reload finds what it needs.

#include "catalogue/queues.h"

#include <QList>
#include <QSet>

#include <memory>
#include <vector>

namespace lark {

struct MainWindow;

class UndoStep
{
public:
    virtual ~UndoStep();

    // What the step names, as rows of the undo list (a new card saved names
    // its start and its save).
    virtual QList<UndoRow> rows() const = 0;
    // The records the step needs kept in the file.
    virtual QSet<qint32> records() const;

    // Takes the action back, or forward again, and shows the card it concerns.
    // False when it could not be done: nothing changed, and the step stays
    // where it is, so repeating the command repeats the attempt.
    virtual bool undo(MainWindow& w) = 0;
    virtual bool redo(MainWindow& w) = 0;

    // Whether the step replaces the catalogue file: it leaves the file closed
    // once it tried, and the window opens it again.
    virtual bool reloads() const { return false; }
    // The steps done after this one that it took back with it, to be done
    // again after it.
    virtual std::vector<std::unique_ptr<UndoStep>> takeFollowers() { return {}; }
};

class UndoList
{
public:
    UndoList();
    ~UndoList();
    UndoList(UndoList&&) noexcept;
    UndoList& operator=(UndoList&&) noexcept;

    // The rows of the steps Undo can take back, oldest first.
    QList<UndoRow> rows() const;
    int count() const { return int(rows().size()); }
    UndoRow at(int row) const { return rows().at(row - 1); } // 1-based
    bool empty() const { return m_done == 0; } // nothing to undo
    bool canRedo() const { return m_done < m_steps.size(); }
    int stepsDone() const { return int(m_done); }
    int stepsToRedo() const { return int(m_steps.size() - m_done); }

    // A new action: what could be done again is gone.
    void push(std::unique_ptr<UndoStep> step);
    // The last step done, the next to do again; null when there is none.
    UndoStep* lastDone() const;
    UndoStep* nextToRedo() const;
    // The step `index` (0-based, oldest first) of those done.
    UndoStep* done(int index) const;
    void stepBack(); // the last step done was taken back
    void stepForward(); // the next step was done again

    // Takes the steps done after `index` out of the list, oldest first, and
    // puts such steps back as done (before those to redo).
    std::vector<std::unique_ptr<UndoStep>> takeDoneAfter(int index);
    void putBackDone(std::vector<std::unique_ptr<UndoStep>> steps);
    // Takes the last step done out of the list.
    std::unique_ptr<UndoStep> takeLastDone();

    void clearRedo();
    void clear();

    QSet<qint32> heldRecords() const;

private:
    // The steps done, oldest first, then those taken back in the order they were
    // taken: the next to do again stands right after the last one done.
    std::vector<std::unique_ptr<UndoStep>> m_steps;
    size_t m_done = 0;
};

} // namespace lark
