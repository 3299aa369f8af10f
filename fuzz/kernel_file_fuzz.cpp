// The kernel-file reader on arbitrary bytes (both layouts: the first four bytes
// decide). Every record it accepts must lie inside its box, so the convolution and
// the grey erosion may run it on a small picture; what it read must write and read
// back as the same records.
#include <cstdint>
#include <cstdlib>

#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_morphology.h"
#include "kernel_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KernelFileRead read = ReadKernelFile({data, size});
  for (const KernelRecord& k : read.records) {
    if (k.points.size() != k.values.size()) std::abort();
    kestrix::Dib picture = kestrix::fixtures::Grey8Filled(8, 8, 0);
    kestrix::fixtures::Noise(picture, 7);
    const KernelView view(k);
    kestrix::DibConvolve(picture, *view, 2, 7);
    kestrix::DibErodeGrey(picture, view->points, view->count, 1);
  }
  const std::string again = KernelFileBytes(read.records);
  const KernelFileRead back = ReadKernelFile({reinterpret_cast<const uint8_t*>(again.data()), again.size()});
  if (!back.complete || !(back.records == read.records)) std::abort();
  return 0;
}
