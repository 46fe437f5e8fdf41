#pragma once

#include <sched.h>

namespace lark {

// The cores this process may run on: those of its affinity mask, so that a
// run pinned to two cores counts two.
inline int coresToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

} // namespace lark
