#pragma once
// The two first-use notices: "New File Opened", shown once after the program
// has created "Newfile.lkp" at its first start, and "How to Add Card Entries",
// shown when something needs a card and the catalogue has none. Each is a fixed
// layout of texts and one button, in dialog units, that the window draws as it
// stands.

#include "runtime/runtime.h"

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace lark {

struct NoticeText
{
    QString text;
    int x = 0;
    int y = 0;
};

struct NoticeLayout
{
    QString title;
    int width = 0;
    int height = 0;
    std::optional<NoticeText> heading; // in bold
    std::vector<NoticeText> lines;
    QString buttonText; // closes the notice
    QRect button;
};

struct NewFileOpenedNotice
{
    static constexpr std::string_view windowName = "NEWFILEOPENED";
    static const NoticeLayout& layout();
};

struct PressAddNotice
{
    static constexpr std::string_view windowName = "PRESSADD";
    static const NoticeLayout& layout();
};

// Show the notice and return when it has closed.
void newFileOpened(Runtime& runtime);
void pressAdd(Runtime& runtime);

} // namespace lark
