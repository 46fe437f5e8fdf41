/*
 * Keeps the sorted lists of distinct categories and brands in step with the tabs and with the
 * drop-down lists of the combo boxes. A value is looked up by binary search before it is inserted,
 * which relies on the queues staying in textLess() order. Category tabs are added or removed at
 * their end and then captioned again from the queue, so the queue must change before
 * renameCategories() runs.
 */
#include "mainwindow/categories.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <algorithm>

namespace lark {

namespace {
    // The 1-based position of `value` in a list held in byte order; 0 when it is not there.
    template <class Row> int positionOf(const Queue<Row>& queue, const QString& value, QString Row::*member)
    {
        const auto& rows = queue.rows();
        const auto at = std::lower_bound(rows.begin(), rows.end(), value,
            [member](const Row& row, const QString& v) { return textLess(row.*member, v); });
        // lower_bound stops at the first row not less than the value, which may hold another text.
        // In A, C, D a search for C gives 2; a search for B also stops at C, compares unequal and
        // gives 0.
        if (at == rows.end() || compareText((*at).*member, value) != 0)
            return 0;
        return int(at - rows.begin()) + 1;
    }

    template <class Row> QStringList valuesOf(const Queue<Row>& queue, QString Row::*member)
    {
        QStringList values;
        values.reserve(queue.count());
        for (const Row& row : queue.rows())
            values.append(row.*member);
        return values;
    }
} // namespace

bool isListedCategory(const MainState& s, const QString& category)
{
    return positionOf(s.categoryQueue, category, &CategoryRow::category) != 0;
}

bool isListedBrand(const MainState& s, const QString& brand)
{
    return positionOf(s.brandQueue, brand, &BrandRow::brand) != 0;
}

void showCategoryChoices(MainWindow& w)
{
    w.view.setChoices(Control::Category, valuesOf(w.state.categoryQueue, &CategoryRow::category));
}

void showBrandChoices(MainWindow& w)
{
    w.view.setChoices(Control::Brand, valuesOf(w.state.brandQueue, &BrandRow::brand));
}

// Tabs are appended here, so "ALL" must already stand and earlier category tabs must be gone. A
// row that cannot be read is reported and gets no tab.
void buildCategoryTabs(MainWindow& w)
{
    MainState& s = w.state;
    CategoryRow row;
    for (int i = 1; i <= s.categoryQueue.count(); ++i) {
        if (!s.categoryQueue.get(i, row)) {
            checkError(CatalogueText::tr(CantCaption::GetCategory));
            continue;
        }
        w.view.addTab(row.category);
    }
}

void insertCategory(MainWindow& w)
{
    MainState& s = w.state;
    // The clipped text is both looked up and stored, so a later lookup of the same category
    // compares equal.
    const QString category = clip(w.file.record.category);
    if (category.isEmpty() || isListedCategory(s, category))
        return;
    s.categoryQueue.insertSorted(CategoryRow { category },
        [](const CategoryRow& a, const CategoryRow& b) { return textLess(a.category, b.category); });

    // One more tab after the category tabs. A find tab stays last: the new tab
    // takes its caption, and the tab it leaves becomes the last category tab.
    if (s.pendingFind != 0) {
        // With kAllTabNumber at 1, two categories and the find tab at 4, the find caption is
        // copied to a new tab 5, PENDINGFIND becomes 5, and the renaming gives tabs 2 to 4 to the
        // three categories.
        const int findTab = s.pendingFind;
        w.view.addTab(w.view.tabCaption(findTab));
        s.pendingFind = w.view.tabCount();
        renameCategories(w);
        // A displayed find stays displayed: the selection follows its caption to the new tab, and
        // CURRENTTAB follows if it named the old one.
        if (w.view.selectedTab() == findTab) {
            w.view.selectTab(s.pendingFind);
            if (s.currentTab == findTab)
                s.currentTab = s.pendingFind;
        }
    } else {
        w.view.addTab(category);
        renameCategories(w);
    }
    showCategoryChoices(w);
}

void insertBrand(MainWindow& w)
{
    MainState& s = w.state;
    const QString brand = clip(w.file.record.brand);
    if (brand.isEmpty() || isListedBrand(s, brand))
        return;
    s.brandQueue.insertSorted(
        BrandRow { brand }, [](const BrandRow& a, const BrandRow& b) { return textLess(a.brand, b.brand); });
    showBrandChoices(w);
}

void renameCategories(MainWindow& w)
{
    const auto& rows = w.state.categoryQueue.rows();
    for (size_t i = 0; i < rows.size(); ++i)
        w.view.setTabCaption(int(i) + 1 + kAllTabNumber, rows[i].category);
}

void deleteCategory(MainWindow& w)
{
    MainState& s = w.state;
    // Taken before the removal, while the count still includes the category that goes.
    const int lastCategoryTab = s.categoryQueue.count() + kAllTabNumber;
    CategoryRow row;
    if (!s.categoryQueue.get(positionOf(s.categoryQueue, s.currentText, &CategoryRow::category), row)) {
        checkError(CatalogueText::tr(CantCaption::GetSheetChoice));
        return;
    }
    s.categoryQueue.removeLast();
    w.view.removeTab(lastCategoryTab);
    // With the last category tab at 3, a find tab at 4 becomes 3. A PENDINGFIND of 0, meaning no
    // find tab, is left alone.
    if (s.pendingFind > lastCategoryTab)
        --s.pendingFind;
    renameCategories(w);
    showCategoryChoices(w);
}

} // namespace lark
