/*
 * Draws the splash from frames, a picture and labels, and leaves the decision to close to a
 * SplashSession. showEvent() reports the opening, which starts the session's timer, and the mouse
 * handlers report clicks. When the session finishes, it calls back into accept().
 */
#include "windows/qt/splashdialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

namespace lark {

// The session's callback captures this. As a member, the session is destroyed before the QDialog
// base, and its destructor stops a timer still running, so no late expiry reaches a dead dialog.
SplashDialog::SplashDialog(Runtime& runtime, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(runtime, [this] { accept(); })
{
    const DialogUnits du;
    setAccessibleName(splashProgramName());
    setFixedSize(du.size(234, 114));

    // Sibling widgets stack in order of creation: the frames come first so that the picture and
    // the labels lie over them.
    auto* outer = new QFrame(this);
    outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->setGeometry(rect());
    auto* inner = new QFrame(this);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    du.place(inner, 7, 6, 221, 103);

    auto* picture = new QLabel(this);
    picture->setPixmap(batBallsPicture());
    picture->setAccessibleName(WindowsText::tr("Baseball, bat and football"));
    picture->setGeometry(QRect(du.point(28, 9), QSize(112, 135)));

    auto* name = new QLabel(splashProgramName(), this);
    name->setAccessibleName(splashProgramName());
    name->setFont(windowFont(18, true, true));
    setTextColour(name, kNavyText);
    name->setAlignment(Qt::AlignCenter);
    du.place(name, 128, 30, 80, 28);

    auto* version = new QLabel(splashVersionText(), this);
    version->setAccessibleName(splashVersionText());
    version->setFont(windowFont(8, true));
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    du.place(version, 135, 70, 66, 10);

    auto* bar = new QFrame(this);
    bar->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    du.place(bar, 11, 89, 211, 2);
}

void SplashDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; opened() ignores the repeats.
    m_session.opened();
}

void SplashDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_session.clicked(SplashSession::Click::Left);
    else if (event->button() == Qt::RightButton)
        m_session.clicked(SplashSession::Click::Right);
    else
        QDialog::mousePressEvent(event);
}

void SplashDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers an ordinary press before the double click, so the session has normally finished
    // already and finish() ignores this second report.
    if (event->button() == Qt::LeftButton)
        m_session.clicked(SplashSession::Click::LeftDouble);
    else
        QDialog::mouseDoubleClickEvent(event);
}

} // namespace lark
