/*
 * Defines the destructors of the two view interfaces and turns an event kind into its name as
 * text.
 */
#include "mainwindow/view.h"

namespace lark {

ListLines::~ListLines() = default;

MainView::~MainView() = default;

QString eventKindName(EventKind kind)
{
    // The switch has no default label, so a compiler can warn about a kind without a case; a value
    // outside the enum gets the empty string below.
    switch (kind) {
    case EventKind::Accepted:
        return QStringLiteral("Accepted");
    case EventKind::NewSelection:
        return QStringLiteral("NewSelection");
    case EventKind::Selected:
        return QStringLiteral("Selected");
    case EventKind::Edited:
        return QStringLiteral("Edited");
    case EventKind::Reverted:
        return QStringLiteral("Reverted");
    case EventKind::InsertKey:
        return QStringLiteral("InsertKey");
    case EventKind::DeleteKey:
        return QStringLiteral("DeleteKey");
    case EventKind::FocusGained:
        return QStringLiteral("FocusGained");
    case EventKind::FocusLost:
        return QStringLiteral("FocusLost");
    case EventKind::CloseRequested:
        return QStringLiteral("CloseRequested");
    }
    return {};
}

} // namespace lark
