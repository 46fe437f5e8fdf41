#pragma once
// The report run's progress window as a Qt dialog: shows the model and passes
// its opening and "Cancel" on. The run drives everything else through the
// model's redraw and close.

#include "reports/reportwindows.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lark::report {

class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressDialog(ProgressWindow& model, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    QLabel* userText() const { return m_user; }
    QLabel* percentText() const { return m_percent; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override; // "Cancel", Escape or the window's close button

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void closeFromRun();

    ProgressWindow& m_model;
    QLabel* m_user;
    QLabel* m_percent;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_openedSent = false;
    bool m_closing = false;
};

} // namespace lark::report
