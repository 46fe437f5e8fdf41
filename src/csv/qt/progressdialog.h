#pragma once
// The conversions' progress window as Qt draws it: the title, "Converting
// Record #:" and the count beside it, no buttons. Escape and the window's close
// do nothing; it closes itself when the conversion it runs has ended.

#include "csv/progress.h"

#include <QDialog>

class QLabel;

namespace lark {

class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    ProgressDialog(Runtime& runtime, ConversionProgress& model, QWidget* parent = nullptr);

    QString countText() const;
    const ProgressSession& session() const { return m_session; }

public Q_SLOTS:
    void reject() override; // Escape: ignored while the conversion runs

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void redraw();

    ConversionProgress& m_model;
    QLabel* m_count = nullptr;
    ProgressSession m_session;
};

} // namespace lark
