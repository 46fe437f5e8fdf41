#pragma once
// Redisplays the window from the state and the record buffer: the entries show
// the buffer, "Total Cards:" its number, the letter radios and "Sort by Brand:"
// their values; then the whole window is repainted.

namespace lark {

struct MainWindow;

void redrawWindow(MainWindow& w);

} // namespace lark
