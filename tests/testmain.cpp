#include "runtime/faultvfs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every test runs headless, also when started by hand or listed by ctest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests' catalogues open through the fault layer, so any test may make
    // the store's Nth write, sync or read fail; tests of the program's own file
    // layer step aside from it with faults::ScopedLayer.
    lark::faults::install();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
