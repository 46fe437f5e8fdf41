/*
 * Shows the page-range prompt and hands the choice to its model. The constructor builds the
 * fixed-size window and starts on all pages, with the two page fields disabled until the range
 * button is chosen. The model is written only when the dialog is accepted, so cancelling leaves it
 * as the caller set it.
 */
#include "reports/qt/printpagesdialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace lark::report {

namespace {
    // The field starts at 0 and takes digits up to kPageFieldMaximum. The validator is a child of
    // the field and is deleted with it.
    QLineEdit* pageField(QWidget* parent, const DialogUnits& du, const QString& name, int x, int y)
    {
        auto* field = new QLineEdit(QStringLiteral("0"), parent);
        field->setMaxLength(6);
        field->setValidator(new QIntValidator(0, kPageFieldMaximum, field));
        field->setAlignment(Qt::AlignRight);
        field->setAccessibleName(name);
        du.place(field, x, y, 34, 12);
        return field;
    }
} // namespace

PrintPagesDialog::PrintPagesDialog(PrintPagesPrompt& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(ReportsText::tr("Choose Pages to Print"));
    setWindowIcon(programIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(du.size(150, 130));

    QLabel* heading = addText(this, du, ReportsText::tr("Choose Print Range"), 10, 6);
    heading->setFont(windowFont(14, true));
    setTextColour(heading, kNavyText);
    heading->adjustSize();

    // The group box is only a frame: the buttons and fields are children of the dialog, placed in
    // its coordinates. They are created after the box and so lie above it.
    auto* group = new QGroupBox(ReportsText::tr("Print Range"), this);
    du.place(group, 10, 28, 130, 64);
    m_all = new QRadioButton(ReportsText::tr("All Pages"), this);
    du.place(m_all, 18, 40, 110, 10);
    m_range = new QRadioButton(ReportsText::tr("Range"), this);
    du.place(m_range, 18, 56, 110, 10);
    addText(this, du, ReportsText::tr("From:"), 18, 75);
    m_from = pageField(this, du, ReportsText::tr("From page"), 40, 73);
    addText(this, du, ReportsText::tr("To:"), 80, 75);
    m_to = pageField(this, du, ReportsText::tr("To page"), 96, 73);

    m_print = addButton(this, du, ReportsText::tr("Print"), QRect(20, 104, 50, 16));
    m_cancel = addButton(this, du, ReportsText::tr("Cancel"), QRect(80, 104, 50, 16));
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &PrintPagesDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PrintPagesDialog::reject);
    connect(m_range, &QRadioButton::toggled, this, &PrintPagesDialog::rangeChosen);

    m_all->setChecked(true);
    // Checking m_all does not toggle m_range, which was never checked, so the fields must be
    // disabled by hand here.
    rangeChosen(false);
    m_all->setFocus();
}

void PrintPagesDialog::rangeChosen(bool range)
{
    m_from->setEnabled(range);
    m_to->setEnabled(range);
}

void PrintPagesDialog::accept()
{
    m_model.allPages = !m_range->isChecked();
    // An emptied field reads as 0, since toInt gives 0 for text that is no number.
    m_model.fromPage = m_from->text().toInt();
    m_model.toPage = m_to->text().toInt();
    QDialog::accept();
}

} // namespace lark::report
