#include "csv/qt/sheetmappingdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark {

namespace {
    constexpr int kHeadingColumn = 0;
    constexpr int kChoiceColumn = 1;
    constexpr int kFirstRowColumn = 2;
} // namespace

SheetMappingDialog::SheetMappingDialog(SheetMappingWindow& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(importSheetTitle());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Each column of %1 goes to the field beside it. Choose another "
                                            "field, or the notes, for any column; the rows show the first "
                                            "cards as they will be stored.")
                                 .arg(QFileInfo(model.fileName).fileName()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    const int columns = int(model.headings.size());
    m_table = new QTableWidget(columns, kFirstRowColumn + int(model.rows.size()), this);
    m_table->setAccessibleName(QStringLiteral("Columns of the spreadsheet"));
    QStringList titles { QStringLiteral("Heading"), QStringLiteral("Goes to") };
    for (size_t row = 0; row < model.rows.size(); ++row)
        titles << QStringLiteral("Row %1").arg(row + 2);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int column = 0; column < columns; ++column) {
        m_table->setItem(column, kHeadingColumn, new QTableWidgetItem(model.headings[column]));
        auto* box = new QComboBox(m_table);
        box->setAccessibleName(QStringLiteral("Goes to, for %1").arg(model.headings[column]));
        for (const auto& [target, text] : model.choices)
            box->addItem(text, target);
        m_boxes.push_back(box);
        m_table->setCellWidget(column, kChoiceColumn, box);
        showColumn(column);
        connect(box, &QComboBox::activated, this, [this, column] { chosen(column); });
    }
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* import = buttons->addButton(importButtonText(), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    import->setDefault(true);
    cancel->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 420);
}

QComboBox* SheetMappingDialog::choiceBox(int column) const
{
    return column >= 0 && size_t(column) < m_boxes.size() ? m_boxes[size_t(column)] : nullptr;
}

void SheetMappingDialog::chosen(int column)
{
    m_model.choose(column, m_boxes[size_t(column)]->currentData().toInt());
    for (int other = 0; other < int(m_boxes.size()); ++other)
        showColumn(other); // a field taken from another column sends that one to the notes
}

void SheetMappingDialog::showColumn(int column)
{
    QComboBox* box = m_boxes[size_t(column)];
    {
        const QSignalBlocker blocked(box);
        box->setCurrentIndex(box->findData(m_model.targets[size_t(column)]));
    }
    for (size_t row = 0; row < m_model.rows.size(); ++row) {
        const QString text = m_model.preview(row, column);
        auto* item = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), QStringLiteral(" / ")));
        item->setToolTip(text);
        m_table->setItem(column, kFirstRowColumn + int(row), item);
    }
}

} // namespace lark
