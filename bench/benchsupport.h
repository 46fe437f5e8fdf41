#pragma once
// What the benchmark programs share: the "name: value unit" line with its aim,
// the median, the size in a figure's name, the process's memory and processor
// time, and steps run in a child process of their own.

#include "cards.h"

#include <functional>
#include <string>
#include <vector>

namespace lark::bench {

// "name: value unit", or "name: value unit (aim: aim)", flushed at once.
void print(
    const std::string& name, double value, const char* unit, const std::string& aim = {}, int decimals = 3);

double median(std::vector<double> values);

// "10k", "100k", "1m": a size in a figure's name (the number itself when not round).
std::string sizeName(int cards);

// The collection sizes a benchmark runs at: 10,000 and 100,000 cards, and
// 1,000,000 too when the command line holds --large.
std::vector<int> sizesToRun(int argc, char** argv);

// The benchmarks draw off screen unless a platform is chosen (QT_QPA_PLATFORM).
void drawOffscreenUnlessChosen();

// What the process holds now, in MB.
double residentMegabytes();
// The most the process has held, in MB: since it started, or since resetPeak.
// Linux carries getrusage's ru_maxrss over a fork and an exec (a child started
// from a big parent reports the parent's size), so the high-water mark of the
// process's own memory, VmHWM, is read (ru_maxrss only where that is missing).
double peakMegabytes();
void resetPeak();

// The processor time this process has taken (user and system), in seconds:
// less swayed than the wall clock by other work on a shared machine.
double processorSeconds();

// Runs `work` in a forked child process, so that what it holds is its own;
// its exit status (1 when the child could not be run or did not exit).
int inChild(const std::function<int()>& work);

} // namespace lark::bench
