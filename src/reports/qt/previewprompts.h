#pragma once
// The preview's two small windows: "Jump to a Report Page" and "Change the
// Report Display".

#include "reports/preview.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace lark::report {

// OK answers the page in the spin box; Cancel or closing leaves the model as it was.
class JumpToPageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JumpToPageDialog(JumpToPage& model, QWidget* parent = nullptr);

    QSpinBox* pageBox() const { return m_page; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void accept() override;

private:
    JumpToPage& m_model;
    QSpinBox* m_page;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The spin boxes edit the model directly, so whatever way the window closes the
// values it shows are kept.
class SelectDisplayDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectDisplayDialog(SelectDisplay& model, QWidget* parent = nullptr);

    QSpinBox* acrossBox() const { return m_across; }
    QSpinBox* downBox() const { return m_down; }
    QPushButton* okButton() const { return m_ok; }

    void done(int result) override;

private:
    SelectDisplay& m_model;
    QSpinBox* m_across;
    QSpinBox* m_down;
    QPushButton* m_ok;
};

} // namespace lark::report
