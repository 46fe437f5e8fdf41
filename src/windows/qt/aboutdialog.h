#pragma once
// The About box as Qt draws it.

#include "windows/about.h"

#include <QDialog>

class QPushButton;

namespace lark {

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(Runtime& runtime, const AboutWindow& about, QWidget* parent = nullptr);

    QPushButton* webButton() const { return m_web; }
    QPushButton* okButton() const { return m_ok; }

private:
    QPushButton* m_web = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lark
