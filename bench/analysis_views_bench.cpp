// The analysis views' benchmarks: one program, each view's figures in a source of its
// own, run in an offscreen application with the program's English texts (the views
// are widgets). Figures are reported, never asserted.
#include "qt_bench_main.h"

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
