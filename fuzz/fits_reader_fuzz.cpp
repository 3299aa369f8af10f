// FITS files held in memory through the reader.
#include "imaging/bayer_patterns.h"
#include "imaging/fits_files.h"
#include "imaging/fits_inflate.h"
#include "imaging/memory_budget.h"
#include "ostrel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::BindDemosaic(&Ostrel_deBayerV2);
  kestrix::SetImageMemoryBudget(uint64_t(256) << 20);
  // Well inside the run's time limit per input: a helper that spins is stopped first.
  kestrix::SetFitsInflaterPath(KX_FITS_INFLATER);
  kestrix::SetFitsInflaterCpuSeconds(4);
  kestrix::OpenFitsImage(data, size);
  return 0;
}

// cfitsio sizes some of its own buffers from header values and handles a failed
// allocation itself; let such an allocation fail (as it does outside the sanitizer)
// instead of aborting the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
