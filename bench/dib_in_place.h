// Timing of a routine that changes a Dib in place: every iteration starts again from
// the source picture, put back outside the timing.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>

#include "imaging/dib.h"

namespace bench {

template <typename Op>
void TimeInPlace(benchmark::State& state, const kestrix::Dib& source, Op op) {
  kestrix::Dib work = source.clone();
  for (auto _ : state) {
    state.PauseTiming();
    // A routine that replaced the block (another size) gets a fresh copy.
    if (work.size() == source.size())
      std::memcpy(work.data(), source.data(), source.size());
    else
      work = source.clone();
    state.ResumeTiming();
    benchmark::DoNotOptimize(op(work));
  }
}

}  // namespace bench
