#pragma once
// Pages kept compactly, for a report that is previewed and printed whole: each
// page's drawing items packed into bytes (numbers in as few bytes as they need,
// texts in UTF-8), the fonts and colours they use kept once for the whole book.
// A page comes back exactly as it was added, unpacked when it is shown or
// printed, so tens of thousands of pages hold a small part of what the same
// pages take as drawing items.
//
//     PageBook book;
//     renderer.setPageSink([&book](Page&& page) { book.add(page); return true; });
//     ...
//     Page third = book.page(2);
//
// PageList is how a window takes the pages it shows or prints: a book, or pages
// a caller holds as drawing items (neither is copied; both must outlive it).

#include "reports/page.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace lark::report {

class PageBook
{
public:
    PageBook() = default;
    explicit PageBook(const Pages& pages);

    void add(const Page& page);
    size_t size() const { return m_pages.size(); }
    bool empty() const { return m_pages.empty(); }
    Page page(size_t index) const; // 0-based; an empty page past the end
    Pages pages() const; // every page unpacked
    size_t bytes() const; // the memory the packed pages take

private:
    int fontIndex(const FontSpec& font);
    int colorIndex(const QColor& color);

    std::vector<QByteArray> m_pages;
    std::vector<FontSpec> m_fonts;
    std::vector<QColor> m_colors;
    std::vector<QImage> m_pictures; // the pictures' images, in the order added
    QByteArray m_scratch; // the page being packed
};

class PageList
{
public:
    PageList() = default;
    PageList(const Pages* pages) // NOLINT: a window's model takes either kind as it is
        : m_pages(pages)
    {
    }
    PageList(const Pages& pages) // NOLINT
        : m_pages(&pages)
    {
    }
    PageList(const PageBook* book) // NOLINT
        : m_book(book)
    {
    }
    PageList(const PageBook& book) // NOLINT
        : m_book(&book)
    {
    }

    size_t size() const;
    bool empty() const { return size() == 0; }
    // Page `index` (0-based): the one held as drawing items, or unpacked into
    // `unpacked`; null past the end.
    const Page* page(size_t index, Page& unpacked) const;
    Page copy(size_t index) const;

    // Pages held as drawing items, or null for a book.
    const Pages* held() const { return m_pages; }
    const PageBook* book() const { return m_book; }

    // Every page as drawing items (small reports, tests).
    Pages pages() const;
    operator Pages() const { return pages(); } // NOLINT
    operator const Pages*() const { return m_pages; } // NOLINT: the pages as the caller held them
    const PageList& operator*() const { return *this; }
    const PageList* operator->() const { return this; }

private:
    const Pages* m_pages = nullptr;
    const PageBook* m_book = nullptr;
};

} // namespace lark::report
