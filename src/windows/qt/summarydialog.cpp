/*
 * Shows a summary of the catalogue as a sortable table, two charts, totals and a list of the most
 * valuable cards, and lets it be regrouped, copied, saved and printed. The window model's contents
 * are the shared state: regroup has them changed, and showContents carries them into the table,
 * the totals and the bar chart, while the growth chart and the card list are filled once. The
 * table's model holds its own copy of the groups, which sorting reorders, so copying, saving and
 * printing take their groups from there. The progress window at the end waits for a long reading
 * and can stop it.
 */
#include "windows/qt/summarydialog.h"

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "reports/preview.h"
#include "reports/reportwindows.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include "runtime/errorstate.h"
#include "runtime/wholefile.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <QValueAxis>
#include <algorithm>

namespace lark {

// ---- The table's model ----

SummaryGroupsModel::SummaryGroupsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The groups are copied, so a later sort reorders only the table and not the window's contents.
// The reset makes the views drop their old indexes and selection, which may point at rows that no
// longer exist.
void SummaryGroupsModel::setGroups(
    const std::vector<SummaryGroup>& groups, qint64 wholeValue, const QStringList& headings)
{
    beginResetModel();
    m_groups = groups;
    m_whole = wholeValue;
    m_headings = headings;
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children; only the invalid root has
// rows.
int SummaryGroupsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

int SummaryGroupsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kSummaryColumns;
}

// The text is made on each request, from the group and the value of the whole. Roles not handled
// here get an empty variant, which leaves the view to its defaults.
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

// Before the first setGroups there are no headings, so the range test yields an empty variant.
// Rows are numbered from 1: section 0 reads "1".
QVariant SummaryGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < m_headings.size())
        return m_headings[section];
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

// The view calls this when the header's sort indicator changes. A column of -1, Qt's way of asking
// for no sorting, leaves the groups in the order they have.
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
    // The format is set before the text: by default a label guesses, and a catalogue name such as
    // "<b>" would be taken as markup.
    QLabel* plainLabel(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return label;
    }

    // The spoken name drops the shortcut mark: "C&opy Table" is read as "Copy Table". Push buttons
    // in a dialog are auto-default unless told otherwise, and Return elsewhere in the window would
    // then press one of them.
    QPushButton* namedButton(const QString& text, QWidget* parent)
    {
        auto* button = new QPushButton(text, parent);
        button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        button->setAutoDefault(false);
        return button;
    }

    // Every part other than Text counts as a date. contents.choice must be a valid index into the
    // choices, as it is used unchecked.
    bool isDateGrouping(const SummaryContents& contents)
    {
        return contents.choices[size_t(contents.choice)].grouping.part != SummaryGrouping::Part::Text;
    }
} // namespace

// The runtime and the window model are held by reference, and the model's file and slots are used
// through its pointers, so all of them must outlive the dialog. The controls are built and filled
// first, then connected, then shown with contents; the steps at the end depend on that order.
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
    m_table->verticalHeader()->setVisible(false);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_table);

    // The charts beside it.
    auto* chartSide = new QWidget(split);
    auto* chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* chartTop = new QHBoxLayout;
    auto* shows = new QLabel(WindowsText::tr("Chart &shows:"), chartSide);
    m_chartChoice = new QComboBox(chartSide);
    m_chartChoice->addItems({ WindowsText::tr("Value"), WindowsText::tr("Cards") });
    m_chartChoice->setAccessibleName(WindowsText::tr("Chart shows"));
    shows->setBuddy(m_chartChoice);
    chartTop->addWidget(shows);
    chartTop->addWidget(m_chartChoice);
    chartTop->addStretch(1);
    chartLayout->addLayout(chartTop);
    m_charts = new QWidget(chartSide);
    auto* chartsLayout = new QVBoxLayout(m_charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    m_bars = new QChartView(m_charts);
    m_bars->setAccessibleName(WindowsText::tr("Bar chart of the groups"));
    m_bars->setRenderHint(QPainter::Antialiasing);
    m_bars->setFocusPolicy(Qt::TabFocus);
    m_growth = new QChartView(m_charts);
    m_growth->setAccessibleName(WindowsText::tr("Line chart of how the collection grew"));
    m_growth->setRenderHint(QPainter::Antialiasing);
    m_growth->setFocusPolicy(Qt::TabFocus);
    chartsLayout->addWidget(m_bars, 1);
    chartsLayout->addWidget(m_growth, 1);
    chartLayout->addWidget(m_charts, 1);
    split->addWidget(chartSide);
    m_bars->setMinimumSize(320, 230);
    m_growth->setMinimumSize(320, 230);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // The splitter treats these as weights when its width differs from their sum: 420 to 560 is 3
    // to 4, so 700 pixels would start as about 300 and 400.
    split->setSizes({ 420, 560 });
    layout->addWidget(split, 1);

    // The totals and the most valuable cards.
    auto* bottom = new QHBoxLayout;
    auto* totalsBox = new QGroupBox(WindowsText::tr("Totals"), this);
    auto* form = new QFormLayout(totalsBox);
    // The value labels are kept in the order of the lines. showTotals later replaces only their
    // texts, by position, so the lines must keep their order and meaning from one grouping to the
    // next.
    for (const SummaryLine& line : summaryTotalLines(window.contents.totals, *window.slots)) {
        // The caption is made first: a screen reader walks the labels in the
        // order they were made, and reads each figure after its caption.
        QLabel* caption = plainLabel(line.label, totalsBox);
        QLabel* value = plainLabel(line.value, totalsBox);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        form->addRow(caption, value);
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
    m_saveChart = namedButton(WindowsText::tr("Save C&hart..."), this);
    m_print = namedButton(WindowsText::tr("&Print..."), this);
    m_close = namedButton(WindowsText::tr("Close"), this);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_saveSheet);
    buttons->addWidget(m_saveChart);
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Connected only now that the box is filled: adding the first item makes index 0 current and
    // signals it, so with choice 2 shown an earlier connection would have started a regrouping to
    // choice 0.
    connect(m_grouping, &QComboBox::currentIndexChanged, this, &SummaryDialog::regroup);
    connect(m_copy, &QPushButton::clicked, this, &SummaryDialog::copyTable);
    connect(m_saveSheet, &QPushButton::clicked, this, &SummaryDialog::saveSheet);
    connect(m_saveChart, &QPushButton::clicked, this, &SummaryDialog::saveChart);
    connect(m_print, &QPushButton::clicked, this, &SummaryDialog::print);
    connect(m_chartChoice, &QComboBox::currentIndexChanged, this, &SummaryDialog::showBars);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_top, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { chooseCard(m_top->row(item)); });

    // Each call puts the second widget straight after the first, so the pairs have to follow the
    // chain from its beginning.
    setTabOrder(m_grouping, m_table);
    setTabOrder(m_table, m_chartChoice);
    setTabOrder(m_chartChoice, m_bars);
    setTabOrder(m_bars, m_growth);
    setTabOrder(m_growth, m_top);
    setTabOrder(m_top, m_copy);
    setTabOrder(m_copy, m_saveSheet);
    setTabOrder(m_saveSheet, m_saveChart);
    setTabOrder(m_saveChart, m_print);
    setTabOrder(m_print, m_close);

    for (int i = 0; i < int(window.contents.topCards.size()); ++i) {
        const ValuableCard& card = window.contents.topCards[size_t(i)];
        auto* item = new QListWidgetItem(topCardText(i + 1, card), m_top);
        // The text shows the rank, counted from 1; the card's position travels with the item,
        // where chooseCard picks it up.
        item->setData(Qt::UserRole, card.position);
    }
    // With a row current, Return works as soon as the list has the focus. An empty list keeps row
    // -1, which the event filter tests for.
    if (m_top->count() > 0)
        m_top->setCurrentRow(0);
    showContents();
    showGrowth();
    // Turning sorting on sorts the model at once by the header's indicator, so this has to follow
    // showContents, which fills the model and sets that indicator.
    m_table->setSortingEnabled(true);
    resize(1000, 800);
}

// The sign is tested before the cast, since -1 as a size_t would be a huge index. A line out of
// range gives null.
QLabel* SummaryDialog::totalValue(int line) const
{
    return line >= 0 && size_t(line) < m_totals.size() ? m_totals[size_t(line)] : nullptr;
}

// Call this after the contents change. The groups are handed over anew, so a sort clicked before a
// regrouping is dropped and the header goes back to the summary's own order.
void SummaryDialog::showContents()
{
    const SummaryContents& contents = m_window.contents;
    m_model->setGroups(contents.groups, contents.totals.figures.value,
        summaryHeadings(contents.choices[size_t(contents.choice)], *m_window.slots));
    // The groups come in the summary's order: a date's by time, the others by
    // value. The heading says so, and a click sorts them otherwise.
    const bool byTime = isDateGrouping(contents);
    // Once sorting is on, a changed indicator makes the view sort the model, so the new groups
    // must already be in it.
    m_table->horizontalHeader()->setSortIndicator(int(byTime ? SummaryColumn::Name : SummaryColumn::Value),
        byTime ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_table->resizeColumnsToContents();
    showTotals();
    showBars();
}

// Builds a new chart each time, for a new grouping as well as for a change of what the chart
// shows. The bars come from the window's contents and not from the table's model, so they do not
// follow a sort clicked in the table.
void SummaryDialog::showBars()
{
    const SummaryContents& contents = m_window.contents;
    // Index 0 is "Value" because the constructor adds it first; the two must change together.
    const bool byValue = m_chartChoice->currentIndex() == 0;
    const std::vector<SummaryBar> bars = summaryBars(contents.groups, byValue);
    const QString choiceName = contents.choices[size_t(contents.choice)].name;
    auto* set = new QBarSet(byValue ? WindowsText::tr("Value") : WindowsText::tr("Cards"));
    QStringList names;
    // Values are held in hundredths and drawn in whole units, so 12345 becomes 123.45; numbers of
    // cards are drawn as they are.
    for (const SummaryBar& bar : bars) {
        *set << (byValue ? double(bar.amount) / 100.0 : double(bar.amount));
        // A chart draws its labels and titles as rich text: names from the
        // catalogue and the captions are escaped, so they show as written.
        names << (bar.name.isEmpty() ? WindowsText::tr("(none)") : bar.name).toHtmlEscaped();
    }
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle((byValue ? WindowsText::tr("Value by %1") : WindowsText::tr("Cards by %1"))
                        .arg(choiceName)
                        .toHtmlEscaped());
    chart->legend()->hide();
    auto* axisX = new QBarCategoryAxis;
    axisX->append(names);
    axisX->setLabelsAngle(-45);
    chart->addAxis(axisX, Qt::AlignBottom);
    // An axis can be attached only when the chart already holds both it and the series, hence
    // addSeries and addAxis come first.
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(byValue ? QStringLiteral("$%.0f") : QStringLiteral("%.0f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    qint64 largest = 0;
    for (const SummaryBar& bar : bars)
        largest = std::max(largest, bar.amount);
    // The floor of 1 gives the axis a height when there are no bars or all are zero. A largest
    // value of 250000 hundredths gives 0 to 2500, which applyNiceNumbers then widens to round
    // figures; it works on the range already set, so it comes last.
    axisY->setRange(0, std::max(1.0, byValue ? double(largest) / 100.0 : double(largest)));
    axisY->applyNiceNumbers();
    // setChart gives the earlier chart back to the caller instead of deleting it, so it is fetched
    // first and deleted once replaced. It owns its series and axes, which go with it.
    QChart* old = m_bars->chart();
    m_bars->setChart(chart);
    delete old;
    m_bars->setAccessibleDescription(barChartDescription(bars, choiceName, byValue));
}

void SummaryDialog::showGrowth()
{
    const std::vector<GrowthPoint> growth = summaryGrowth(m_window.contents.months);
    auto* paid = new QLineSeries;
    paid->setName(WindowsText::tr("Buy price"));
    auto* worth = new QLineSeries;
    worth->setName(WindowsText::tr("Value"));
    for (const GrowthPoint& point : growth) {
        // A month such as "2024-03" becomes 1 March 2024, and then local midnight in milliseconds
        // since the epoch, the unit a date axis measures in.
        const QDate month = QDate::fromString(point.month + QStringLiteral("-01"), Qt::ISODate);
        const double x = double(QDateTime(month, QTime(0, 0)).toMSecsSinceEpoch());
        paid->append(x, double(point.buyPrice) / 100.0);
        worth->append(x, double(point.value) / 100.0);
    }
    auto* chart = new QChart;
    chart->addSeries(paid);
    chart->addSeries(worth);
    chart->setTitle(WindowsText::tr("How the collection grew").toHtmlEscaped());
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* axisX = new QDateTimeAxis;
    axisX->setFormat(QStringLiteral("yyyy-MM"));
    // The ticks are spread evenly over the time shown, however many months there are, so a label
    // can stand at a point inside its month.
    axisX->setTickCount(4);
    chart->addAxis(axisX, Qt::AlignBottom);
    paid->attachAxis(axisX);
    worth->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("$%.0f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    paid->attachAxis(axisY);
    worth->attachAxis(axisY);
    // Both lines grow to their last month: the axis reaches the higher of them.
    const qint64 highest = growth.empty() ? 0 : std::max(growth.back().buyPrice, growth.back().value);
    // Without months the highest is 0 and the axis runs from 0 to 1. Last figures of 50000 and
    // 64050 hundredths give 0 to 640.50 before rounding.
    axisY->setRange(0, std::max(1.0, double(highest) / 100.0));
    axisY->applyNiceNumbers();
    QChart* old = m_growth->chart();
    m_growth->setChart(chart);
    delete old;
    m_growth->setAccessibleDescription(growthChartDescription(growth));
}

// Stops at the shorter of the two lists; the captions stay as the constructor made them.
void SummaryDialog::showTotals()
{
    const std::vector<SummaryLine> lines = summaryTotalLines(m_window.contents.totals, *m_window.slots);
    for (size_t i = 0; i < lines.size() && i < m_totals.size(); ++i)
        m_totals[i]->setText(lines[i].value);
}

// Runs when another grouping is picked. The reading works on the window's contents, and only after
// Done are they shown; otherwise the box returns to the choice the contents still name, so it
// agrees with the table.
void SummaryDialog::regroup(int choice)
{
    if (choice == m_window.contents.choice)
        return;
    const SummaryReading read = regroupShowingProgress(m_runtime, *m_window.file, m_window.contents, choice);
    if (read != SummaryReading::Done) {
        // Cancelled, the grouping shown before stays.
        if (read == SummaryReading::Failed)
            checkError(WindowsText::tr("Can't Show the Summary"));
        // Setting the box back would signal a change and call regroup from within itself; the
        // blocker holds the signal until the function returns.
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
    // The position must be stored before accept, which ends the dialog's loop and hands the model
    // back to whoever opened the window.
    m_window.cardToShow = item->data(Qt::UserRole).toInt();
    accept();
}

// Catches Return and the keypad's Enter on the list of cards. Returning true keeps the key from
// going further, to the list or the dialog; with no current row, and for other keys, the event
// takes its usual way.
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
    // Headings, groups and whole value all come from the table's model, so the copied text has the
    // order on the screen.
    QApplication::clipboard()->setText(
        summaryTableText(m_model->headings(), m_model->groups(), m_model->wholeValue()));
}

void SummaryDialog::saveSheet()
{
    // The groups are written in the order the table shows them.
    SummaryContents shown = m_window.contents;
    // Only the local copy gets the table's order; the window's contents keep the summary's, which
    // the bar chart draws from.
    shown.groups = m_model->groups();
    saveSummarySheet(m_runtime, shown, *m_window.slots);
}

// Writes both charts as one picture and returns false when opening, drawing or committing fails;
// the caller then reports the error. The ending picks the format, in either letter case: "a.SVG"
// becomes a drawing, while other names, "a.jpg" too, get PNG data.
bool SummaryDialog::writeCharts(const QString& path)
{
    WholeFile out(path, WindowsText::tr("the picture"));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    bool drawn = false;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(m_charts->size());
        // The view box matches the size, so one unit of the drawing is one pixel of the widget.
        svg.setViewBox(QRect(QPoint(0, 0), m_charts->size()));
        svg.setTitle(summaryTitle());
        svg.setDescription(
            m_bars->accessibleDescription() + QLatin1Char(' ') + m_growth->accessibleDescription());
        QPainter painter;
        drawn = painter.begin(&svg);
        if (drawn) {
            m_charts->render(&painter);
            // The generator completes its output when the painter ends, so this must come before
            // the commit below, and its result decides whether there is a picture to commit.
            drawn = painter.end();
        }
    } else {
        // The format is named because the image goes to a device, which has no file name for Qt to
        // judge by.
        drawn = m_charts->grab().toImage().save(&out, "PNG");
    }
    if (!drawn) {
        setError(Err::FileSystemError, WindowsText::tr("The picture could not be drawn."));
        return false;
    }
    return out.commit();
}

void SummaryDialog::saveChart()
{
    const auto chosen = m_runtime.saveFileDialog(
        WindowsText::tr("Save the Charts"), WindowsText::tr("PNG picture|*.png|SVG drawing|*.svg|ALL|*.*"));
    if (!chosen)
        return;
    if (!writeCharts(*chosen))
        checkError(WindowsText::tr("Can't Save the Summary"));
}

namespace {
    // A chart as the page shows it: drawn through the painter (its texts and
    // lines as sharp as the scale allows) at about 200 dots an inch across the
    // printed width, on white, in the shape it has on the screen.
    QImage printedChart(QChartView* view)
    {
        // The least size keeps the division below away from zero. A print width of 6500
        // thousandths of an inch would be 1300 dots; a view of 650 by 400 is then scaled by 2 to
        // an image of 1300 by 800.
        const QSize shown = view->size().expandedTo(QSize(320, 230));
        constexpr double dotsAcross = kSummaryPrintWidth / 1000.0 * 200.0;
        const double scale = dotsAcross / shown.width();
        QImage image(QSize(int(shown.width() * scale), int(shown.height() * scale)), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        view->render(&painter, QRectF(image.rect()), QRect(QPoint(0, 0), view->size()));
        // The painter has to let go of the image before it is returned.
        painter.end();
        return image;
    }
} // namespace

// Gathers one state of the window: totals and grouping from the contents, the table as sorted, and
// the charts as they stand, so the bars show value or cards as last chosen.
SummaryPrintout SummaryDialog::printout() const
{
    const SummaryContents& contents = m_window.contents;
    SummaryPrintout out;
    out.totals = summaryTotalLines(contents.totals, *m_window.slots);
    out.grouping = contents.choices[size_t(contents.choice)].name;
    out.headings = m_model->headings();
    out.groups = m_model->groups(); // in the table's sort
    out.wholeValue = m_model->wholeValue();
    out.barChart = printedChart(m_bars);
    out.growthChart = printedChart(m_growth);
    return out;
}

void SummaryDialog::print()
{
    // The pages are made once, so the preview and the printer get the same ones. Printing follows
    // only a preview that ends as Completed.
    const report::Pages pages = summaryPages(printout());
    if (report::reportPreview(m_runtime, pages) == WindowResult::Completed)
        report::printReport(m_runtime, pages, summaryTitle());
}

// ---- The progress of a long reading ----

SummaryProgressDialog::SummaryProgressDialog(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(summaryTitle());
    setAccessibleName(summaryTitle());
    setWindowModality(Qt::ApplicationModal); // nothing else reads the catalogue meanwhile
    auto* layout = new QVBoxLayout(this);
    QLabel* label = plainLabel(text, this);
    label->setAccessibleName(text);
    layout->addWidget(label);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // busy: a grouping does not say how far it has come
    bar->setAccessibleName(text);
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    m_cancel = namedButton(SummaryProgress::cancelText(), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &SummaryProgressDialog::reject);
    setMinimumWidth(360);
}

// Qt sends Escape and the closing of the window through reject as well, so the flag covers them
// along with the button. A loop that ends without reject leaves it false.
void SummaryProgressDialog::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

// Waits for a reading in two steps: first a short time without a window, then with the modal
// progress window. A model without an `ended` function, or one that has ended, returns at once.
// Cancelled is returned only when the reading was told to stop here.
int showSummaryProgress(SummaryProgress& model)
{
    if (!model.ended || model.ended())
        return WindowResult::Completed;
    // The reading's end reaches this thread as a queued call; a call still
    // queued when the loop and the window go goes with them.
    QEventLoop first;
    QPointer<SummaryProgressDialog> dialog;
    // Declared after the loop and the pointer, so it is destroyed before them, and the calls
    // queued to it are dropped while what they refer to still exists.
    QObject ends;
    // The callback itself only queues a call; the loop and the dialog are touched on the thread
    // `ends` lives in. The QPointer is null before the window is made and after it is gone, so the
    // call then just ends the first loop.
    model.whenEnded([&ends, &first, &dialog] {
        QMetaObject::invokeMethod(
            &ends,
            [&first, &dialog] {
                first.exit(0);
                if (dialog)
                    dialog->accept();
            },
            Qt::QueuedConnection);
    });
    // Half a second without the window: the loop answers everything but the
    // collector's clicks and keys, which wait for what comes next.
    QTimer::singleShot(SummaryProgress::kShownAfter, &first, [&first] { first.exit(1); });
    // The loop gives 1 when the timer ran out and 0 when the reading ended. Asking again covers a
    // reading that ended just as the timer fired.
    const bool longer = first.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !model.ended();
    int result = WindowResult::Completed;
    if (longer) {
        SummaryProgressDialog shown(model.text, QApplication::activeWindow());
        dialog = &shown;
        centreOnScreen(&shown);
        // Cancelled, or gone another way (the program quitting) while the
        // reading runs: it stops, rather than keep the program waiting.
        if (!model.ended() && shown.exec() != QDialog::Accepted && (shown.cancelled() || !model.ended())) {
            // Reached when the window closed without being accepted and either it was cancelled or
            // the reading still runs. A cancel counts even when the reading ended at the same
            // moment.
            model.stop();
            result = WindowResult::Cancelled;
        }
    }
    // Takes the callback off before the locals it refers to are destroyed; a return added above
    // must do the same.
    model.whenEnded(nullptr);
    return result;
}

void registerSummaryWindow(Runtime& runtime)
{
    runtime.registerWindow<SummaryProgress>(showSummaryProgress);
    runtime.registerWindow<SummaryWindow>([&runtime](SummaryWindow& window) {
        SummaryDialog dialog(runtime, window, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        // The summary dialog accepts only in chooseCard, so Completed means cardToShow holds a
        // chosen card, and Close or Escape gives Cancelled.
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark
