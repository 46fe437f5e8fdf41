#pragma once
// The entry list's model: one row per line of the lines the logic shows
// (mainwindow/view.h ListLines), each row's text read from them only when the
// list draws it. The model holds no text of its own: it counts the lines it
// was told of, so a line inserted or removed costs the same at any length.

#include "mainwindow/view.h"

#include <QAbstractListModel>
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListLines* m_lines = nullptr;
    int m_count = 0;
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
