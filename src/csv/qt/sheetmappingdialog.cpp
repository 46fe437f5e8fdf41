/*
 * Lets the user decide which field each spreadsheet column goes to, with sample values beside each
 * choice. The constructor builds one grid line per heading: the heading, a combo box and a preview
 * label per sample row. A pick runs chosen, which hands it to the model and then has showColumn
 * refresh the lines from the model's targets. The model therefore holds the mapping, and the
 * widgets only mirror it.
 */
#include "csv/qt/sheetmappingdialog.h"

#include "runtime/texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lark {

namespace {
    constexpr int kPreviewWidth = 160; // pixels a preview shows before it is cut with "..."

    QLabel* boldLabel(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    }
} // namespace

SheetMappingDialog::SheetMappingDialog(SheetMappingWindow& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(importSheetTitle());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(CsvText::tr("Each column of %1 goes to the field beside it. Choose another "
                                         "field, or the notes, for any column; the rows show the first "
                                         "cards as they will be stored.")
                                 .arg(QFileInfo(model.fileName).fileName()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(CsvText::tr("Columns of the spreadsheet"));
    auto* lines = new QWidget(scroll);
    auto* grid = new QGridLayout(lines);
    grid->addWidget(boldLabel(CsvText::tr("Heading"), lines), 0, 0);
    grid->addWidget(boldLabel(CsvText::tr("Goes to"), lines), 0, 1);
    // Captions start at 2, so index 0 reads "Row 2". The grid column is also offset by 2, because
    // heading and choice take columns 0 and 1.
    for (size_t row = 0; row < model.rows.size(); ++row)
        grid->addWidget(boldLabel(CsvText::tr("Row %1").arg(row + 2), lines), 0, 2 + int(row));

    const int columns = int(model.headings.size());
    for (int column = 0; column < columns; ++column) {
        const QString heading = model.headings[column];
        grid->addWidget(new QLabel(heading, lines), column + 1, 0);
        auto* box = new QComboBox(lines);
        box->setAccessibleName(CsvText::tr("Goes to, for %1").arg(heading));
        // The target travels as item data, so the order of the choices need not match the target
        // numbers.
        for (const auto& [target, text] : model.choices)
            box->addItem(text, target);
        m_boxes.push_back(box);
        grid->addWidget(box, column + 1, 1);
        std::vector<QLabel*> previews;
        for (size_t row = 0; row < model.rows.size(); ++row) {
            auto* preview = new QLabel(lines);
            preview->setObjectName(QStringLiteral("preview-%1-%2").arg(column).arg(row));
            previews.push_back(preview);
            grid->addWidget(preview, column + 1, 2 + int(row));
        }
        // Box and labels must both be stored before showColumn, which looks them up by column.
        m_previews.push_back(previews);
        showColumn(column);
        // The activated signal comes only from a user's pick, not from setCurrentIndex, so
        // refreshing the boxes does not lead back into chosen.
        connect(box, &QComboBox::activated, this, [this, column] { chosen(column); });
    }
    // The empty row below the last column takes the spare height, keeping the lines together at
    // the top.
    grid->setRowStretch(columns + 1, 1);
    scroll->setWidget(lines);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* import = buttons->addButton(importButtonText(), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    import->setDefault(true);
    cancel->setText(CsvText::tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 420);
}

// Null for a column outside the grid.
QComboBox* SheetMappingDialog::choiceBox(int column) const
{
    return column >= 0 && size_t(column) < m_boxes.size() ? m_boxes[size_t(column)] : nullptr;
}

// Null when either index is out of range; the column is checked first because the row check reads
// that column's list.
QLabel* SheetMappingDialog::previewLabel(int column, int row) const
{
    if (column < 0 || size_t(column) >= m_previews.size() || row < 0
        || size_t(row) >= m_previews[size_t(column)].size())
        return nullptr;
    return m_previews[size_t(column)][size_t(row)];
}

void SheetMappingDialog::chosen(int column)
{
    // The model takes the pick at once, not when the dialog is accepted.
    m_model.choose(column, m_boxes[size_t(column)]->currentData().toInt());
    for (int other = 0; other < int(m_boxes.size()); ++other)
        showColumn(other); // a field taken from another column sends that one to the notes
}

void SheetMappingDialog::showColumn(int column)
{
    QComboBox* box = m_boxes[size_t(column)];
    {
        // Keeps the box's signals quiet while its index is set to match the model.
        const QSignalBlocker blocked(box);
        // A target missing from the choices gives -1 from findData, which leaves the box with
        // nothing selected.
        box->setCurrentIndex(box->findData(m_model.targets[size_t(column)]));
    }
    for (size_t row = 0; row < m_model.rows.size(); ++row) {
        const QString text = m_model.preview(row, column);
        QLabel* label = m_previews[size_t(column)][row];
        // The label shows one line, so "a" and "b" on separate lines read "a / b"; the tooltip
        // keeps the breaks and the full length.
        const QString line = QString(text).replace(QLatin1Char('\n'), QStringLiteral(" / "));
        label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, kPreviewWidth));
        label->setToolTip(text);
    }
}

} // namespace lark
