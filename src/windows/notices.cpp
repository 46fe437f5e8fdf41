#include "windows/notices.h"

namespace lark {

namespace {
    // The lines of the first-use notice, a blank line after the second, fifth and seventh.
    NoticeLayout makeNewFileOpened()
    {
        static const char* const lines[] = {
            "A New Larkspur File was opened using",
            "the name 'Newfile.lkp'.  ",
            nullptr,
            "If you would like to rename this file, use the File",
            "Menu command 'Save Larkspur File As..'",
            "and give the file a different name.",
            nullptr,
            "If you would like to open an existing file, use the",
            "File Menu command 'Open Larkspur File'.",
            nullptr,
            "When you open this program in the future, it will",
            "automatically open the last Larkspur",
            "file you used.",
        };
        NoticeLayout layout;
        layout.title = QStringLiteral("New File Opened");
        layout.width = 202;
        layout.height = 180;
        layout.heading = NoticeText { QStringLiteral("First Time User"), 60, 8 };
        int y = 27;
        for (const char* line : lines) {
            if (line)
                layout.lines.push_back({ QString::fromLatin1(line), 12, y });
            y += 10;
        }
        layout.buttonText = QStringLiteral("&OK");
        layout.button = QRect(80, 157, 40, 14);
        return layout;
    }

    NoticeLayout makePressAdd()
    {
        NoticeLayout layout;
        layout.title = QStringLiteral("How to Add Card Entries");
        layout.width = 155;
        layout.height = 65;
        layout.lines = { { QStringLiteral("Please press ADD to enter new cards."), 12, 14 } };
        layout.buttonText = QStringLiteral("&OK");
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
