#include "csv/qt/sheetmappingdialog.h"

#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace lark {

namespace {
    constexpr int kPreviewWidth = 160; // pixels a preview shows before it is cut with "..."
    const QSize kSmallestSize(900, 420); // the window is never smaller, where the screen has room

    // Headings, file names and cells come from the spreadsheet: shown as written.
    QLabel* plainLabel(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        return label;
    }

    QLabel* boldLabel(const QString& text, QWidget* parent)
    {
        QLabel* label = plainLabel(text, parent);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    }

    // A "Goes to" box as a screen reader meets it: its name says which column
    // it is for ("Player goes to") and its value, also as its text, the field
    // chosen ("Card Name"). A combo box's own interface names it by its value
    // on this platform, which would leave the column unheard.
    class GoesToAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
    {
    public:
        explicit GoesToAccessible(QComboBox* box)
            : QAccessibleWidget(box, QAccessible::ComboBox)
        {
        }

        QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            if (type == QAccessible::TextInterface)
                return static_cast<QAccessibleTextInterface*>(this);
            return QAccessibleWidget::interface_cast(type);
        }

        QString text(QAccessible::Text t) const override
        {
            if (t == QAccessible::Value)
                return box()->currentText();
            return QAccessibleWidget::text(t);
        }

        // The list the box drops down, as the standard combo box has it.
        int childCount() const override { return 1; }
        QAccessibleInterface* child(int index) const override
        {
            return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
        }
        int indexOfChild(const QAccessibleInterface* child) const override
        {
            return child && child->object() == box()->view() ? 0 : -1;
        }

        QStringList actionNames() const override
        {
            return QStringList { showMenuAction() } + QAccessibleWidget::actionNames();
        }
        void doAction(const QString& action) override
        {
            if (action == showMenuAction())
                box()->showPopup();
            else
                QAccessibleWidget::doAction(action);
        }

        // The text is the field chosen, read only.
        QString text(int startOffset, int endOffset) const override
        {
            return box()->currentText().mid(startOffset, endOffset - startOffset);
        }
        int characterCount() const override { return int(box()->currentText().size()); }
        void selection(int, int* startOffset, int* endOffset) const override
        {
            *startOffset = *endOffset = 0;
        }
        int selectionCount() const override { return 0; }
        void addSelection(int, int) override { }
        void removeSelection(int) override { }
        void setSelection(int, int, int) override { }
        int cursorPosition() const override { return 0; }
        void setCursorPosition(int) override { }
        QRect characterRect(int) const override { return {}; }
        int offsetAtPoint(const QPoint&) const override { return -1; }
        void scrollToSubstring(int, int) override { }
        QString attributes(int, int* startOffset, int* endOffset) const override
        {
            *startOffset = *endOffset = 0;
            return {};
        }
    };

    const char* const kGoesToProperty = "goesToBox";

    QAccessibleInterface* goesToAccessible(const QString& className, QObject* object)
    {
        if (className == QLatin1String("QComboBox") && object && object->property(kGoesToProperty).toBool())
            return new GoesToAccessible(static_cast<QComboBox*>(object));
        return nullptr;
    }
} // namespace

SheetMappingDialog::SheetMappingDialog(SheetMappingWindow& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    static const bool goesToInstalled = [] {
        QAccessible::installFactory(&goesToAccessible);
        return true;
    }();
    (void)goesToInstalled;

    setWindowTitle(importSheetTitle());
    auto* layout = new QVBoxLayout(this);
    m_intro = plainLabel(CsvText::tr("Each column of %1 goes to the field beside it. Choose another "
                                     "field, or the notes, for any column; the rows show the first "
                                     "cards as they will be stored.")
                             .arg(QFileInfo(model.fileName).fileName()),
        this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAccessibleName(CsvText::tr("Columns of the spreadsheet"));
    m_lines = new QWidget(m_scroll);
    auto* grid = new QGridLayout(m_lines);
    grid->addWidget(boldLabel(CsvText::tr("Heading"), m_lines), 0, 0);
    grid->addWidget(boldLabel(CsvText::tr("Goes to"), m_lines), 0, 1);
    for (size_t row = 0; row < model.rows.size(); ++row)
        grid->addWidget(boldLabel(CsvText::tr("Row %1").arg(row + 2), m_lines), 0, 2 + int(row));

    const int columns = int(model.headings.size());
    for (int column = 0; column < columns; ++column) {
        const QString heading = model.headings[column];
        grid->addWidget(plainLabel(heading, m_lines), column + 1, 0);
        auto* box = new QComboBox(m_lines);
        box->setProperty(kGoesToProperty, true);
        box->setAccessibleName(CsvText::tr("%1 goes to").arg(heading));
        for (const auto& [target, text] : model.choices)
            box->addItem(text, target);
        m_boxes.push_back(box);
        grid->addWidget(box, column + 1, 1);
        std::vector<QLabel*> previews;
        for (size_t row = 0; row < model.rows.size(); ++row) {
            QLabel* preview = plainLabel(QString(), m_lines);
            preview->setObjectName(QStringLiteral("preview-%1-%2").arg(column).arg(row));
            previews.push_back(preview);
            grid->addWidget(preview, column + 1, 2 + int(row));
        }
        m_previews.push_back(previews);
        showColumn(column);
        connect(box, &QComboBox::activated, this, [this, column] { chosen(column); });
    }
    grid->setRowStretch(columns + 1, 1);
    m_scroll->setWidget(m_lines);
    layout->addWidget(m_scroll, 1);

    m_buttons = new QDialogButtonBox(this);
    QPushButton* import = m_buttons->addButton(importButtonText(), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    import->setDefault(true);
    cancel->setText(CsvText::tr("Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    // The window opens on its main window's screen, as large as its lines need
    // and in the middle of that screen.
    if (parent && parent->screen())
        setScreen(parent->screen());
    fitToScreen();
}

// As large as every line of the sheet needs, within the screen's available
// area less the window's frame, and in the middle of it; where the screen is
// too small, the lines scroll inside that room.
void SheetMappingDialog::fitToScreen()
{
    QScreen* on = screen();
    if (!on)
        return;
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // The frame the window manager will give it: at least its main window's,
    // which is on the screen already, and a title bar and border.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    QSize frameSize(border, titleBar + border);
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        frameSize = frameSize.expandedTo(main->frameGeometry().size() - main->size());
    const QSize room = on->availableGeometry().size() - frameSize;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const int frame = 2 * m_scroll->frameWidth();
    const QSize lines = m_lines->sizeHint() + QSize(frame, frame);

    int width = std::min(
        std::max(lines.width() + margins.left() + margins.right(), kSmallestSize.width()), room.width());
    const int inside = width - margins.left() - margins.right();
    const bool acrossScrolls = lines.width() > inside;
    const int around = margins.top() + m_intro->heightForWidth(inside) + spacing + spacing
        + m_buttons->sizeHint().height() + margins.bottom();
    const int wanted = around + lines.height() + (acrossScrolls ? bar : 0);
    const int height = std::min(std::max(wanted, kSmallestSize.height()), room.height());
    if (wanted > room.height())
        width = std::min(width + bar, room.width()); // room for the scroll bar down
    resize(width, height);
    // In the middle of the screen, frame and all.
    QRect framed(QPoint(), size() + frameSize);
    framed.moveCenter(on->availableGeometry().center());
    move(framed.topLeft());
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
        const QSignalBlocker blocked(box);
        box->setCurrentIndex(box->findData(m_model.targets[size_t(column)]));
    }
    for (size_t row = 0; row < m_model.rows.size(); ++row) {
        const QString text = m_model.preview(row, column);
        QLabel* label = m_previews[size_t(column)][row];
        const QString line = QString(text).replace(QLatin1Char('\n'), QStringLiteral(" / "));
        label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, kPreviewWidth));
        label->setToolTip(plainToolTip(text));
    }
}

} // namespace lark
