#pragma once
// The splash window as Qt draws it: a frameless picture that closes on its
// timer (run by the runtime) or on a click.

#include "windows/splash.h"

#include <QDialog>

namespace lark {

class SplashDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SplashDialog(Runtime& runtime, QWidget* parent = nullptr);

    const SplashSession& session() const { return m_session; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SplashSession m_session;
};

} // namespace lark
