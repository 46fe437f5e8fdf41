/*
 * Describes the two notices as fixed layouts and opens their windows. Each layout is built on the
 * first request and then kept, so its texts stay in the language they were translated into at that
 * moment. The window models carry no data of their own; the layout comes from their static
 * functions.
 */
#include "windows/notices.h"

#include "runtime/texts.h"

namespace lark {

namespace {
    // The lines of the first-use notice, a blank line after the second, fifth and seventh.
    NoticeLayout makeNewFileOpened()
    {
        // The macro just marks the strings for the translation tools; the translation itself
        // happens in the loop below. A null entry stands for a blank line.
        static const char* const lines[] = {
            QT_TRANSLATE_NOOP("Windows", "A New Larkspur File was opened using"),
            QT_TRANSLATE_NOOP("Windows", "the name 'Newfile.lkp'.  "),
            nullptr,
            QT_TRANSLATE_NOOP("Windows", "If you would like to rename this file, use the File"),
            QT_TRANSLATE_NOOP("Windows", "Menu command 'Save Larkspur File As..'"),
            QT_TRANSLATE_NOOP("Windows", "and give the file a different name."),
            nullptr,
            QT_TRANSLATE_NOOP("Windows", "If you would like to open an existing file, use the"),
            QT_TRANSLATE_NOOP("Windows", "File Menu command 'Open Larkspur File'."),
            nullptr,
            QT_TRANSLATE_NOOP("Windows", "When you open this program in the future, it will"),
            QT_TRANSLATE_NOOP("Windows", "automatically open the last Larkspur"),
            QT_TRANSLATE_NOOP("Windows", "file you used."),
        };
        NoticeLayout layout;
        layout.title = WindowsText::tr("New File Opened");
        layout.width = 202;
        layout.height = 180;
        layout.heading = NoticeText { WindowsText::tr("First Time User"), 60, 8 };
        // Null entries advance y as well, which makes the gaps. The thirteen entries run from 27
        // to 147 in steps of 10; a fourteenth would start at 157, level with the top of the
        // button.
        int y = 27;
        for (const char* line : lines) {
            if (line)
                layout.lines.push_back({ WindowsText::tr(line), 12, y });
            y += 10;
        }
        layout.buttonText = WindowsText::tr("&OK");
        layout.button = QRect(80, 157, 40, 14);
        return layout;
    }

    NoticeLayout makePressAdd()
    {
        NoticeLayout layout;
        layout.title = WindowsText::tr("How to Add Card Entries");
        layout.width = 155;
        layout.height = 65;
        // The heading is left unset here, so this notice has its single line and the button.
        layout.lines = { { WindowsText::tr("Please press ADD to enter new cards."), 12, 14 } };
        layout.buttonText = WindowsText::tr("&OK");
        layout.button = QRect(57, 45, 40, 14);
        return layout;
    }
} // namespace

const NoticeLayout& NewFileOpenedNotice::layout()
{
    static const NoticeLayout layout = makeNewFileOpened();
    return layout;
}

const NoticeLayout& PressAddNotice::layout()
{
    static const NoticeLayout layout = makePressAdd();
    return layout;
}

void newFileOpened(Runtime& runtime)
{
    NewFileOpenedNotice model;
    runtime.runWindow(model);
}

void pressAdd(Runtime& runtime)
{
    PressAddNotice model;
    runtime.runWindow(model);
}

} // namespace lark
