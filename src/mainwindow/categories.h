#pragma once
// CATEGORYQUEUE and ARTISTQUEUE: the distinct categories (one tab each after
// "ALL") and brands, in byte order with exact equality. The category and brand
// combo boxes offer them as their drop-down lists; the collector may also type
// a value that is not listed.
//
// A find tab, while there is one, stays after the category tabs: a category
// added or removed meanwhile moves it, and PENDINGFIND with it.

#include "mainwindow/state.h"

#include <QString>

namespace lark {

struct MainWindow;

void insertCategory(MainWindow& w); // INSERTCATEGORY: the buffer's category, with its tab
void insertBrand(MainWindow& w); // INSERTARTIST: the buffer's brand
void renameCategories(MainWindow& w); // RENAMECATEGORIES: the tabs' captions from CATEGORYQUEUE
// DELETECATEGORY: the category of CURRENTTEXT leaves the list, the last category
// tab goes, and the tabs after the removed one move one place back. A
// CURRENTTEXT that is no listed category is reported ("Can't Get Sheet Choice").
void deleteCategory(MainWindow& w);

// One tab after "ALL" for each listed category, in the list's order (loading a catalogue).
void buildCategoryTabs(MainWindow& w);
// The combo boxes' drop-down lists from CATEGORYQUEUE and ARTISTQUEUE.
void showCategoryChoices(MainWindow& w);
void showBrandChoices(MainWindow& w);

bool isListedCategory(const MainState& s, const QString& category);
bool isListedBrand(const MainState& s, const QString& brand);

} // namespace lark
