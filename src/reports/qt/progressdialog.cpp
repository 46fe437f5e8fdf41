/*
 * Mirrors a progress model in a dialog and links the two through callbacks. The constructor
 * installs redraw and close in the model, the first showing queues the model's opened call, and
 * cancelling goes through the model's cancel. Every way of closing ends in closeFromRun, which
 * acts once.
 */
#include "reports/qt/progressdialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace lark::report {

ProgressDialog::ProgressDialog(ProgressWindow& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setFixedSize(du.size(142, 59));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_user = new QLabel(this);
    m_user->setAlignment(Qt::AlignCenter);
    du.place(m_user, 4, 3, 134, 9);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(ReportsText::tr("Progress"));
    du.place(m_bar, 8, 13, 126, 10);

    m_percent = new QLabel(this);
    m_percent->setAlignment(Qt::AlignCenter);
    du.place(m_percent, 4, 25, 134, 9);

    m_cancel = addButton(this, du, ReportsText::tr("Cancel"), QRect(46, 38, 50, 15));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);

    m_model.redraw = [this] { refresh(); };
    m_model.close = [this] { closeFromRun(); };
    refresh();
}

ProgressDialog::~ProgressDialog()
{
    // Both callbacks capture this dialog, so they are cleared before it goes; the model must
    // therefore outlive the dialog.
    m_model.redraw = nullptr;
    m_model.close = nullptr;
}

void ProgressDialog::refresh()
{
    setWindowTitle(m_model.title);
    m_user->setText(m_model.userText);
    m_percent->setText(m_model.percentText);
    m_percent->setAccessibleName(m_model.percentText);
    m_bar->setValue(m_model.percent);
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event; the flag keeps opened from
    // being sent twice.
    if (m_openedSent)
        return;
    m_openedSent = true;
    // Once the dialog's own event loop turns: a run that closes the window at
    // once (no entry) must find the loop there to end.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_model.opened)
                m_model.opened();
        },
        Qt::QueuedConnection);
}

void ProgressDialog::reject()
{
    if (m_closing)
        return;
    if (m_model.cancel)
        m_model.cancel();
    // The model's cancel may already have called close, which sets m_closing; if it did not, the
    // dialog closes itself here.
    if (!m_closing)
        closeFromRun();
}

void ProgressDialog::closeFromRun()
{
    if (m_closing)
        return;
    // Set before done, so that a reject or close arriving while the dialog ends returns at once.
    m_closing = true;
    done(QDialog::Accepted);
}

} // namespace lark::report
