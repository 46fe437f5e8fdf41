#include "mainwindow/qt/listlinesmodel.h"

#include <QAccessible>

namespace lark {

ListLinesModel::ListLinesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ListLinesModel::show(const ListLines* lines)
{
    beginResetModel();
    m_lines = lines;
    m_count = lines ? lines->lineCount() : 0;
    endResetModel();
}

void ListLinesModel::changed(int first, int count)
{
    if (count <= 0 || first < 1 || first + count - 1 > m_count)
        return;
    Q_EMIT dataChanged(index(first - 1), index(first + count - 2), { Qt::DisplayRole, Qt::EditRole });
}

void ListLinesModel::inserted(int first, int count)
{
    if (count <= 0 || first < 1 || first > m_count + 1)
        return;
    beginInsertRows(QModelIndex(), first - 1, first + count - 2);
    m_count += count;
    endInsertRows();
}

void ListLinesModel::removed(int first, int count)
{
    if (count <= 0 || first < 1 || first + count - 1 > m_count)
        return;
    beginRemoveRows(QModelIndex(), first - 1, first + count - 2);
    m_count -= count;
    endRemoveRows();
}

QModelIndex ListLinesModel::index(int row, int column, const QModelIndex& parent) const
{
    // Asked once per line by every layout of the list: no more than a bounds check.
    if (parent.isValid() || column != 0 || row < 0 || row >= m_count)
        return {};
    return createIndex(row, 0);
}

int ListLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ListLinesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A line the logic has changed but not yet told of reads as empty rather
    // than past the end (a message box drawn in the middle of a change).
    const int line = index.row() + 1;
    if (!m_lines || !index.isValid() || line > m_count || line > m_lines->lineCount())
        return {};
    return m_lines->lineText(line);
}

Qt::ItemFlags ListLinesModel::flags(const QModelIndex& index) const
{
    // As a string list's rows were: selectable, enabled (editing is off in the list).
    if (!index.isValid())
        return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}

EntryListView::EntryListView(QWidget* parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
}

void EntryListView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles); // draws that line
        return;
    }
    // Many lines: they are drawn again as the list shows them.
    viewport()->update();
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(0);
        event.setLastRow(bottomRight.row());
        event.setLastColumn(0);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

} // namespace lark
