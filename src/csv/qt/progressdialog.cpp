/*
 * Shows the running count of a conversion and holds the session that runs it. Showing the dialog
 * starts the session, which calls back into redraw after each batch and into accept at the end.
 * Until then both reject and closeEvent hold the dialog open.
 */
#include "csv/qt/progressdialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/windowparts.h"

#include <QCloseEvent>
#include <QLabel>

namespace lark {

ProgressDialog::ProgressDialog(Runtime& runtime, ConversionProgress& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_model(model)
    , m_session(
          runtime, model, [this] { redraw(); }, [this] { accept(); })
{
    const DialogUnits du;
    setWindowTitle(model.title);
    setAccessibleName(model.title);
    setFixedSize(du.size(150, 36));

    addText(this, du, convertingRecordText(), 12, 14);
    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    du.place(m_count, 94, 13, 48, 10);
    // The session redraws only after a batch, so this puts up the starting count.
    redraw();
}

QString ProgressDialog::countText() const
{
    return m_count->text();
}

void ProgressDialog::redraw()
{
    const QString text = progressCountText(m_model.count);
    m_count->setText(text);
    m_count->setAccessibleName(text);
}

void ProgressDialog::reject()
{
    if (m_session.finished())
        QDialog::reject();
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A repeated show is harmless, since opened() ignores a second call.
    m_session.opened();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_session.finished())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace lark
