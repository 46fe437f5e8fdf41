#pragma once
// The "Collection Summary" window as Qt draws it: the grouping's drop-down,
// the table of groups (a QTableView over a model that sorts by the figures
// themselves), the totals, the most valuable cards, and the charts beside the
// table. Return or a double-click on one of the most valuable cards closes
// the window with that card chosen. Every text from the catalogue or the
// captions is shown as plain text.

#include "windows/summarywindow.h"

#include <QAbstractTableModel>
#include <QDialog>

class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

namespace lark {

// The groups as a table, one row a group; a click on a heading sorts the rows
// by that column's figures (or names).
class SummaryGroupsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SummaryGroupsModel(QObject* parent = nullptr);

    void setGroups(const std::vector<SummaryGroup>& groups, qint64 wholeValue, const QStringList& headings);
    const std::vector<SummaryGroup>& groups() const { return m_groups; }
    const QStringList& headings() const { return m_headings; }
    qint64 wholeValue() const { return m_whole; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<SummaryGroup> m_groups;
    QStringList m_headings;
    qint64 m_whole = 0;
};

class SummaryDialog : public QDialog
{
    Q_OBJECT
public:
    SummaryDialog(Runtime& runtime, SummaryWindow& window, QWidget* parent = nullptr);

    QComboBox* grouping() const { return m_grouping; }
    QTableView* table() const { return m_table; }
    SummaryGroupsModel* groupsModel() const { return m_model; }
    QListWidget* topCards() const { return m_top; }
    QLabel* totalValue(int line) const; // the value of a totals line, in the order of summaryTotalLines()
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveSheetButton() const { return m_saveSheet; }
    QPushButton* closeButton() const { return m_close; }
    QComboBox* chartChoice() const { return m_chartChoice; } // the bars' value or count
    QChartView* barChart() const { return m_bars; }
    QChartView* growthChart() const { return m_growth; }
    QPushButton* saveChartButton() const { return m_saveChart; }
    QPushButton* printButton() const { return m_print; }

    // The table to the clipboard, tab-separated.
    void copyTable();
    // The groups to a spreadsheet CSV file the collector names.
    void saveSheet();
    // Both charts as a PNG picture, or an SVG drawing for a name ending in ".svg".
    void saveChart();
    // Writes the charts to `path` whole; false with the error state set.
    bool writeCharts(const QString& path);
    // The table as shown (in its sort), the totals and both charts through the
    // print preview, printed when the collector chooses Print there.
    void print();
    // What print() shows: the charts drawn at the print resolution.
    SummaryPrintout printout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContents();
    void showTotals();
    void regroup(int choice);
    void chooseCard(int row);
    void showBars();
    void showGrowth();

    Runtime& m_runtime;
    SummaryWindow& m_window;
    QComboBox* m_grouping = nullptr;
    QTableView* m_table = nullptr;
    SummaryGroupsModel* m_model = nullptr;
    QListWidget* m_top = nullptr;
    std::vector<QLabel*> m_totals;
    QPushButton* m_copy = nullptr;
    QPushButton* m_saveSheet = nullptr;
    QPushButton* m_close = nullptr;
    QComboBox* m_chartChoice = nullptr;
    QWidget* m_charts = nullptr;
    QChartView* m_bars = nullptr;
    QChartView* m_growth = nullptr;
    QPushButton* m_saveChart = nullptr;
    QPushButton* m_print = nullptr;
};

// The progress of a long reading: what is read, a busy bar and "Cancel". It
// shows modal over the program while the reading runs on threads of its own,
// and closes as it ends.
class SummaryProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SummaryProgressDialog(const QString& text, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    bool cancelled() const { return m_cancelled; }

protected:
    void reject() override; // Cancel, Escape or the window's close button

private:
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

// The progress window's procedure: waits for the reading in the event loop,
// showing the window once the reading has run half a second.
int showSummaryProgress(SummaryProgress& model);

// Registers the window's procedure with the runtime.
void registerSummaryWindow(Runtime& runtime);

} // namespace lark
