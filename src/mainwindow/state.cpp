/*
 * Builds the fixed caption part that a new MainState starts with.
 */
#include "mainwindow/state.h"

#include "runtime/formats.h"

namespace lark {

QString titleString()
{
    return padToWidth(QStringLiteral("'Larkspur'"), 40);
}

MainState::MainState()
    : titleString(lark::titleString())
{
}

} // namespace lark
