#pragma once
// Answering real modal Qt windows in widget tests: `whenModalShown` queues a call
// that runs as soon as a modal window is up (inside its exec()), so a test can
// look at it and close it (a window the call leaves open fails the test and is closed). Nothing waits on a
// clock: the call is retried from the event loop until the window is there, and gives up (failing the test)
// after `attempts` turns of the loop.

#include <QWidget>
#include <functional>

namespace lark::test {

void whenModalShown(std::function<void(QWidget* modal)> act, int attempts = 1000);

} // namespace lark::test
