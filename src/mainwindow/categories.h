#pragma once
// CATEGORYQUEUE and ARTISTQUEUE: the distinct categories (one tab each after
// "ALL") and brands, in byte order with exact equality.

namespace lark {

struct MainWindow;

void insertCategory(MainWindow& w);   // INSERTCATEGORY: the buffer's category, with its tab
void insertArtist(MainWindow& w);     // INSERTARTIST: the buffer's brand
void renameCategories(MainWindow& w); // RENAMECATEGORIES: the tabs' captions from CATEGORYQUEUE
void deleteCategory(MainWindow& w);   // DELETECATEGORY: the category of CURRENTTEXT and its tab

} // namespace lark
