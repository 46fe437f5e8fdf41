#pragma once
// The SQLite file layer every catalogue file goes through. It passes each call
// to the system's own layer and counts reads, writes and syncs, so that tests
// can make the Nth of them fail and reach every failure path on purpose.

namespace lark::faults {

enum class Op { Read, Write, Sync };

// The name of the layer, registered on first use.
const char* vfsName();

// The nth operation of that kind from now on fails (1 = the next one), once.
void failAt(Op op, int n);

// Forgets every planned failure and restarts the counts.
void reset();

// How many operations of that kind ran since the last reset.
int count(Op op);

} // namespace lark::faults
