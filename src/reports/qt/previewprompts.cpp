/*
 * Builds two small dialogs at fixed positions in dialog units and carries values between their
 * spin boxes and a model held by reference, which must outlive the dialog. The jump dialog writes
 * its model on accept, while the display dialog writes at each value change. Both call
 * interpretText before closing, because the spin boxes hold back typed text until it is complete.
 */
#include "reports/qt/previewprompts.h"

#include "reports/qt/previewparts.h"
#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace lark::report {

namespace {
    QLabel* addPrompt(
        QWidget* parent, const DialogUnits& du, const QString& text, QWidget* buddy, int x, int y)
    {
        auto* label = new QLabel(text, parent);
        // With a buddy, the ampersand in "&Page:" makes Alt+P move the focus to the spin box. The
        // box must therefore be created before its label.
        label->setBuddy(buddy);
        label->move(du.point(x, y));
        // No layout manages the label, so it has to be sized to its text here.
        label->adjustSize();
        return label;
    }

    PreviewSpinBox* addSpin(
        QWidget* parent, const DialogUnits& du, int digits, int maximum, const QRect& units)
    {
        auto* spin = new PreviewSpinBox(digits, parent);
        // Callers set the value after this, since setValue clamps to the current range: page 150
        // would become 99 under QSpinBox's default maximum.
        spin->setRange(1, maximum);
        spin->setGeometry(du.rect(units));
        return spin;
    }
} // namespace

JumpToPageDialog::JumpToPageDialog(JumpToPage& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(ReportsText::tr("Jump to a Report Page"));
    setFixedSize(du.size(132, 44));

    // A report with no pages gets the range 1 to 1.
    m_page = addSpin(this, du, 5, std::max(1, model.totalPages), QRect(36, 8, 40, 12));
    m_page->setValue(model.currentPage);
    m_page->setToolTip(ReportsText::tr("Select a page of the report"));
    m_page->setAccessibleName(ReportsText::tr("Page"));
    addPrompt(this, du, ReportsText::tr("&Page:"), m_page, 8, 10);

    m_ok = addButton(this, du, ReportsText::tr("OK"), QRect(86, 6, 40, 14));
    m_ok->setToolTip(ReportsText::tr("Jump to the selected page"));
    m_ok->setDefault(true);
    m_cancel = addButton(this, du, ReportsText::tr("Cancel"), QRect(86, 24, 40, 14));
    m_cancel->setToolTip(ReportsText::tr("Cancel this selection"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Stores the page before the base class ends the dialog, so it is ready when the caller resumes.
// Typing 900 in a report of 250 pages answers 250.
void JumpToPageDialog::accept()
{
    m_page->interpretText(); // a number typed and not yet entered counts
    m_model.page = m_page->value();
    QDialog::accept();
}

SelectDisplayDialog::SelectDisplayDialog(SelectDisplay& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(ReportsText::tr("Change the Report Display"));
    setFixedSize(du.size(150, 50));

    auto* group = new QGroupBox(ReportsText::tr("Pages Displayed"), this);
    group->setGeometry(du.rect(6, 4, 94, 40));
    // The group box is the parent, so positions count from its corner: x 8 here is about 14 units
    // from the window's edge.
    m_across = addSpin(group, du, 2, kMaxGrid, QRect(8, 12, 26, 12));
    m_down = addSpin(group, du, 2, kMaxGrid, QRect(60, 12, 26, 12));
    m_across->setValue(model.pagesAcross);
    m_down->setValue(model.pagesDown);
    m_across->setAccessibleName(ReportsText::tr("Across"));
    m_down->setAccessibleName(ReportsText::tr("Down"));
    addPrompt(group, du, ReportsText::tr("Across"), m_across, 8, 26);
    addPrompt(group, du, ReportsText::tr("Down"), m_down, 60, 26);
    // Connected after the starting values are set, so filling the boxes does not write to the
    // model.
    connect(m_across, &QSpinBox::valueChanged, this, [this](int value) { m_model.pagesAcross = value; });
    connect(m_down, &QSpinBox::valueChanged, this, [this](int value) { m_model.pagesDown = value; });

    m_ok = addButton(this, du, ReportsText::tr("OK"), QRect(106, 10, 38, 14));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Accepting, rejecting and closing the window all end here. Interpreting the text first emits
// valueChanged for a number still being typed, so 3 typed in Across followed by Escape still
// reaches the model.
void SelectDisplayDialog::done(int result)
{
    m_across->interpretText();
    m_down->interpretText();
    QDialog::done(result);
}

} // namespace lark::report
