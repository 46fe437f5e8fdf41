#pragma once
// A file layer for tests, between SQLite and the system's own layer. It passes
// each call through (shared memory and memory mapping included) and counts
// reads, writes and syncs, so that tests can make the Nth of them fail and
// reach every failure path on purpose. The program itself runs on SQLite's own
// layer: this one is used only once a test installs it.

namespace lark::faults {

enum class Op
{
    Read,
    Write,
    Sync
};

// The layer catalogue files open through: null (SQLite's own) unless install()
// put this one in place.
const char* vfsName();

// Puts the fault layer in place for every database opened from now on, or
// (false) goes back to SQLite's own.
void install(bool on = true);
bool installed();

// While it lives, databases open through SQLite's own layer (or the fault
// layer, `on`), as before afterwards.
class ScopedLayer
{
public:
    explicit ScopedLayer(bool on)
        : m_was(installed())
    {
        install(on);
    }
    ~ScopedLayer() { install(m_was); }
    ScopedLayer(const ScopedLayer&) = delete;
    ScopedLayer& operator=(const ScopedLayer&) = delete;

private:
    bool m_was;
};

// The nth operation of that kind from now on fails (1 = the next one), once.
void failAt(Op op, int n);

// From now on the files opened through this layer may grow by `bytes` in all,
// as on a disk with that much room left: a write that would grow a file
// further fails with SQLITE_FULL, a write within a file's size still goes,
// and truncating or deleting a file gives its room back. Negative: no limit.
void limitFreeSpace(long long bytes);

// Forgets every planned failure and the room limit, and restarts the counts.
void reset();

// How many operations of that kind ran since the last reset.
int count(Op op);

} // namespace lark::faults
