#pragma once
// Tests of readers that open connections of their own, one a thread: the fault
// layer counts its operations in order, so a catalogue opened through it is
// read on one thread, and those connections would go untested. A test program
// of such readers adds this environment, and its catalogues open through
// SQLite's own layer:
//     const auto* const ownLayer = ::testing::AddGlobalTestEnvironment(new test::SqliteOwnLayer);

#include "runtime/faultvfs.h"

#include <gtest/gtest.h>

namespace lark::test {

class SqliteOwnLayer : public ::testing::Environment
{
public:
    void SetUp() override { faults::install(false); }
};

} // namespace lark::test
