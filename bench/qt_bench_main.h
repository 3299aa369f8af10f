// The main of the benchmarks of widgets and drawings: an offscreen application (the
// measurement objects' settings hold cursors and fonts, labels need the fonts) with
// the program's English texts.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "xlate.h"

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
