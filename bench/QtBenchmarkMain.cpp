/*
 * Lets Qt take its own options out of argv first, then hands the rest to the benchmark library.
 */
#include "bench/QtBenchmarkMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

int RunBenchmarksInQtApplication(int argc, char **argv)
{
    // Must precede the QApplication, whose constructor picks the platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
