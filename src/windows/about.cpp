#include "windows/about.h"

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
    return QStringLiteral("About Larkspur");
}

QString aboutHeading()
{
    return QStringLiteral("Larkspur v" LARKSPUR_RELEASE);
}

QString aboutWrittenBy()
{
    return QStringLiteral("Written by:");
}

QString aboutMakerName()
{
    return QStringLiteral("Fennick");
}

} // namespace lark
