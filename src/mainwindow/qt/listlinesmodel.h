#pragma once
// The entry list's model: one row per line of the lines the logic shows
// (mainwindow/view.h ListLines), each row's text read from them only when the
// list draws it. The model holds no text of its own: it counts the lines it
// was told of, so a line inserted or removed costs the same at any length.

#include "mainwindow/window.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

namespace lark {

class ListLinesModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ListLinesModel(QObject* parent = nullptr);

    void show(const ListLines* lines); // anew: every row reset
    void changed(int first, int count); // 1-based lines, as the view counts them
    void inserted(int first, int count);
    void removed(int first, int count);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListLines* m_lines = nullptr;
    int m_count = 0;
};

// The entry list: a list view whose lines all have one height. A line whose
// text changed moves no other line, so it is drawn again without the layout
// of every line that a list view makes after any change of its model.
class EntryListView final : public QListView
{
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;
};

// Lines given once as texts (tests and tools that fill the list by hand).
class FixedLines final : public ListLines
{
public:
    QStringList texts;
    int lineCount() const override { return int(texts.size()); }
    QString lineText(int line) const override { return texts.value(line - 1); }
};

} // namespace lark
