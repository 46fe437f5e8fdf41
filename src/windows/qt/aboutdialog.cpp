/*
 * Builds the About box in its constructor, laid out mostly in dialog units on a sheet of fixed
 * size. The address button passes the maker's page to the runtime and does not close the box; OK
 * accepts it.
 */
#include "windows/qt/aboutdialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace lark {

AboutDialog::AboutDialog(Runtime& runtime, const AboutWindow& about, QWidget* parent)
    : QDialog(parent)
{
    const DialogUnits du;
    setWindowTitle(aboutTitle());
    setAccessibleName(aboutTitle());
    setWindowIcon(programIcon());
    setFixedSize(du.size(240, 160));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    du.place(panel, 5, 5, 230, 132);

    QLabel* heading = addText(this, du, aboutHeading(), 40, 12);
    heading->setFont(windowFont(14, true));
    setTextColour(heading, kNavyText);
    // The label was made before its font changed, so it is measured again; at the old size the
    // larger bold text could be cut off.
    heading->adjustSize();

    auto* logo = new QLabel(this);
    logo->setPixmap(makerLogo());
    logo->setAccessibleName(WindowsText::tr("%1 logo").arg(aboutMakerName()));
    // Only the corner is in dialog units: the logo takes 146 by 107 pixels.
    logo->setGeometry(QRect(du.point(15, 35), QSize(146, 107)));

    for (auto [text, y] : { std::pair { aboutWrittenBy(), 48 }, std::pair { aboutMakerName(), 60 } }) {
        QLabel* label = addText(this, du, text, 129, y);
        label->setFont(windowFont(8, true));
        label->adjustSize();
    }

    // The address is shown as it is: no "&" in it may become a shortcut.
    QString caption = about.makerPage;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_web = addButton(this, du, caption, QRect(53, 110, 150, 14));
    // Return on the address, once the focus is there, opens the page; elsewhere it is OK's.
    m_web->setToolTip(plainToolTip(about.makerPage));
    // The model is copied into the handler, but the runtime is held by reference and must outlive
    // the box.
    connect(m_web, &QPushButton::clicked, this, [&runtime, about] { openMakerPage(runtime, about); });

    m_ok = addButton(this, du, WindowsText::tr("OK"), QRect(105, 142, 30, 14));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lark
