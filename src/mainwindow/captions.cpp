#include "mainwindow/captions.h"

#include "runtime/formats.h"

#include <algorithm>

namespace lark {

namespace {
    constexpr int kTempFieldSlots[] = { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18 };
} // namespace

QString escapeAmpersands(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QString fieldPrompt(const LabelSlots& slots, int slot)
{
    const int width = slot == 10 ? kDatePromptWidth : kPromptWidth;
    return cutToWidth(clip(slots.caption(slot)), width - 1) + QLatin1Char(':');
}

std::array<QString, kLabelSlotCount> fieldComma(const LabelSlots& slots)
{
    std::array<QString, kLabelSlotCount> prompts;
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        prompts[size_t(slot - 1)] = fieldPrompt(slots, slot);
    return prompts;
}

std::vector<TempFieldRow> buildTempFieldQueue(const LabelSlots& slots)
{
    // Each row goes in after the rows whose padded caption is not greater, so the
    // list stays in ascending order and equal captions keep their slots' order.
    // UTF-8 bytes compare in code-point order.
    std::vector<std::pair<QByteArray, TempFieldRow>> queue;
    for (int slot : kTempFieldSlots) {
        const QString field = fitToWidth(slots.caption(slot), kTempFieldWidth);
        QByteArray key = padToWidth(field, kTempFieldWidth).toUtf8();
        const auto place = std::upper_bound(queue.begin(), queue.end(), key,
            [](const QByteArray& k, const auto& row) { return k < row.first; });
        queue.insert(place, { std::move(key), TempFieldRow { field, slot } });
    }
    std::vector<TempFieldRow> rows;
    for (auto& entry : queue)
        rows.push_back(std::move(entry.second));
    return rows;
}

} // namespace lark
