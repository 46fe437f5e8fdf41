#include "windows/qt/summarydialog.h"

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace lark {

// ---- The table's model ----

SummaryGroupsModel::SummaryGroupsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SummaryGroupsModel::setGroups(
    const std::vector<SummaryGroup>& groups, qint64 wholeValue, const QStringList& headings)
{
    beginResetModel();
    m_groups = groups;
    m_whole = wholeValue;
    m_headings = headings;
    endResetModel();
}

int SummaryGroupsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

int SummaryGroupsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kSummaryColumns;
}

QVariant SummaryGroupsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_groups.size()))
        return {};
    const auto column = SummaryColumn(index.column());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return summaryCell(m_groups[size_t(index.row())], column, m_whole);
    if (role == Qt::TextAlignmentRole && column != SummaryColumn::Name)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SummaryGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < m_headings.size())
        return m_headings[section];
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void SummaryGroupsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kSummaryColumns)
        return;
    Q_EMIT layoutAboutToBeChanged();
    sortSummaryGroups(m_groups, SummaryColumn(column), order == Qt::AscendingOrder);
    Q_EMIT layoutChanged();
}

// ---- The window ----

namespace {
    QLabel* plainLabel(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return label;
    }

    QPushButton* namedButton(const QString& text, QWidget* parent)
    {
        auto* button = new QPushButton(text, parent);
        button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        button->setAutoDefault(false);
        return button;
    }

    bool isDateGrouping(const SummaryContents& contents)
    {
        return contents.choices[size_t(contents.choice)].grouping.part != SummaryGrouping::Part::Text;
    }
} // namespace

SummaryDialog::SummaryDialog(Runtime& runtime, SummaryWindow& window, QWidget* parent)
    : QDialog(parent)
    , m_runtime(runtime)
    , m_window(window)
{
    setWindowTitle(summaryTitle());
    setAccessibleName(summaryTitle());
    setWindowIcon(programIcon());
    auto* layout = new QVBoxLayout(this);

    // The grouping.
    auto* top = new QHBoxLayout;
    auto* groupBy = new QLabel(WindowsText::tr("&Group by:"), this);
    m_grouping = new QComboBox(this);
    m_grouping->setAccessibleName(WindowsText::tr("Group by"));
    for (const SummaryChoice& choice : window.contents.choices)
        m_grouping->addItem(choice.name);
    m_grouping->setCurrentIndex(window.contents.choice);
    groupBy->setBuddy(m_grouping);
    top->addWidget(groupBy);
    top->addWidget(m_grouping);
    top->addStretch(1);
    layout->addLayout(top);

    // The table of groups.
    m_model = new SummaryGroupsModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setAccessibleName(WindowsText::tr("Groups"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table; the arrows walk its cells
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_table);
    layout->addWidget(split, 1);

    // The totals and the most valuable cards.
    auto* bottom = new QHBoxLayout;
    auto* totalsBox = new QGroupBox(WindowsText::tr("Totals"), this);
    auto* form = new QFormLayout(totalsBox);
    for (const SummaryLine& line : summaryTotalLines(window.contents.totals, *window.slots)) {
        QLabel* value = plainLabel(line.value, totalsBox);
        value->setAccessibleName(line.label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(plainLabel(line.label, totalsBox), value);
        m_totals.push_back(value);
    }
    bottom->addWidget(totalsBox, 1);
    auto* topBox = new QGroupBox(WindowsText::tr("Most valuable cards"), this);
    auto* topLayout = new QVBoxLayout(topBox);
    m_top = new QListWidget(topBox);
    m_top->setAccessibleName(WindowsText::tr("Most valuable cards"));
    m_top->setAccessibleDescription(
        WindowsText::tr("Return or a double-click shows the card in the main window."));
    m_top->installEventFilter(this);
    topLayout->addWidget(m_top);
    bottom->addWidget(topBox, 1);
    layout->addLayout(bottom);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    m_copy = namedButton(WindowsText::tr("C&opy Table"), this);
    m_saveSheet = namedButton(WindowsText::tr("Save as &CSV..."), this);
    m_close = namedButton(WindowsText::tr("Close"), this);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_saveSheet);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_grouping, &QComboBox::currentIndexChanged, this, &SummaryDialog::regroup);
    connect(m_copy, &QPushButton::clicked, this, &SummaryDialog::copyTable);
    connect(m_saveSheet, &QPushButton::clicked, this, &SummaryDialog::saveSheet);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_top, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { chooseCard(m_top->row(item)); });

    setTabOrder(m_grouping, m_table);
    setTabOrder(m_table, m_top);
    setTabOrder(m_top, m_copy);
    setTabOrder(m_copy, m_saveSheet);
    setTabOrder(m_saveSheet, m_close);

    for (int i = 0; i < int(window.contents.topCards.size()); ++i) {
        const ValuableCard& card = window.contents.topCards[size_t(i)];
        auto* item = new QListWidgetItem(topCardText(i + 1, card), m_top);
        item->setData(Qt::UserRole, card.position);
    }
    if (m_top->count() > 0)
        m_top->setCurrentRow(0);
    showContents();
    m_table->setSortingEnabled(true);
    resize(760, 560);
}

QLabel* SummaryDialog::totalValue(int line) const
{
    return line >= 0 && size_t(line) < m_totals.size() ? m_totals[size_t(line)] : nullptr;
}

void SummaryDialog::showContents()
{
    const SummaryContents& contents = m_window.contents;
    m_model->setGroups(contents.groups, contents.totals.figures.value,
        summaryHeadings(contents.choices[size_t(contents.choice)], *m_window.slots));
    // The groups come in the summary's order: a date's by time, the others by
    // value. The heading says so, and a click sorts them otherwise.
    const bool byTime = isDateGrouping(contents);
    m_table->horizontalHeader()->setSortIndicator(int(byTime ? SummaryColumn::Name : SummaryColumn::Value),
        byTime ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_table->resizeColumnsToContents();
    showTotals();
}

void SummaryDialog::showTotals()
{
    const std::vector<SummaryLine> lines = summaryTotalLines(m_window.contents.totals, *m_window.slots);
    for (size_t i = 0; i < lines.size() && i < m_totals.size(); ++i)
        m_totals[i]->setText(lines[i].value);
}

void SummaryDialog::regroup(int choice)
{
    if (choice == m_window.contents.choice)
        return;
    if (!regroupSummary(*m_window.file, m_window.contents, choice)) {
        checkError(WindowsText::tr("Can't Show the Summary"));
        const QSignalBlocker blocker(m_grouping);
        m_grouping->setCurrentIndex(m_window.contents.choice);
        return;
    }
    showContents();
}

void SummaryDialog::chooseCard(int row)
{
    QListWidgetItem* item = m_top->item(row);
    if (!item)
        return;
    m_window.cardToShow = item->data(Qt::UserRole).toInt();
    accept();
}

bool SummaryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_top && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_top->currentRow() >= 0) {
            chooseCard(m_top->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SummaryDialog::copyTable()
{
    QApplication::clipboard()->setText(
        summaryTableText(m_model->headings(), m_model->groups(), m_model->wholeValue()));
}

void SummaryDialog::saveSheet()
{
    // The groups are written in the order the table shows them.
    SummaryContents shown = m_window.contents;
    shown.groups = m_model->groups();
    saveSummarySheet(m_runtime, shown, *m_window.slots);
}

void registerSummaryWindow(Runtime& runtime)
{
    runtime.registerWindow<SummaryWindow>([&runtime](SummaryWindow& window) {
        SummaryDialog dialog(runtime, window, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark
