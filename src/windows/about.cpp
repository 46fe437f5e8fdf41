/*
 * Runs the About box on a model that holds the maker's address, which openMakerPage later passes
 * to the browser. The captions are translated at each call, while the maker's name stays as
 * written.
 */
#include "windows/about.h"

#include "runtime/texts.h"

namespace lark {

void aboutWindow(Runtime& runtime, const WebLinks& links)
{
    AboutWindow model { links.makerPage };
    runtime.runWindow(model);
}

void openMakerPage(Runtime& runtime, const AboutWindow& about)
{
    runtime.openUrl(about.makerPage);
}

QString aboutTitle()
{
    return WindowsText::tr("About Larkspur");
}

QString aboutHeading()
{
    return WindowsText::tr("Larkspur v%1").arg(QStringLiteral(LARKSPUR_RELEASE));
}

QString aboutWrittenBy()
{
    return WindowsText::tr("Written by:");
}

QString aboutMakerName()
{
    return QStringLiteral("Fennick");
}

} // namespace lark
