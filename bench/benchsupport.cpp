/*
 * Helpers for timing and memory benchmarks. Figures go out through one print function that flushes
 * after each line. Memory is read from Linux's /proc, with getrusage as the fallback for the peak.
 * A step can run in a forked child, so its memory stays out of the parent's figures.
 */
#include "benchsupport.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lark::bench {

void print(const std::string& name, double value, const char* unit, const std::string& aim, int decimals)
{
    if (aim.empty())
        std::printf("%s: %.*f %s\n", name.c_str(), decimals, value, unit);
    else
        std::printf("%s: %.*f %s (aim: %s)\n", name.c_str(), decimals, value, unit, aim.c_str());
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value. An even count gives the upper middle one: 1, 2, 3, 4 yields index
    // 2, so 3.
    return values[values.size() / 2];
}

std::string sizeName(int cards)
{
    if (cards >= 1000000 && cards % 1000000 == 0)
        return std::to_string(cards / 1000000) + "m";
    // 1500000 is no whole number of millions, so it ends here as "1500k"; 1500 passes both tests
    // and stays "1500".
    if (cards >= 1000 && cards % 1000 == 0)
        return std::to_string(cards / 1000) + "k";
    return std::to_string(cards);
}

std::vector<int> sizesToRun(int argc, char** argv)
{
    std::vector<int> sizes { 10000, 100000 };
    if (std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::strcmp(arg, "--large") == 0; }))
        sizes.push_back(1000000);
    return sizes;
}

void drawOffscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // statm counts in pages, so the page size turns the count into bytes. An unreadable file gives
    // 0.
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // kB
        }
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux set VmHWM back to the current resident size.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double processorSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

int inChild(const std::function<int()>& work)
{
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int status = work();
        std::fflush(stdout);
        // _exit runs no exit handlers or static destructors inherited from the parent, nor does it
        // flush stdio, hence the flush before it.
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 1;
    return WEXITSTATUS(status);
}

} // namespace lark::bench
