// TFT files of any form through the view reader (a sink that keeps what it is given)
// and the preview reader.
#include "imaging/picture_readers.h"
#include "imaging/tft_reader.h"
#include "rastio/rastio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class KeepingSink : public kestrix::TftViewSink {
 public:
  void SetTftForm(uint32_t) override {}
  void ClearImageInfo() override {}
  kestrix::TftZoom CalcFitZoom(int, int) override { return {}; }
  void SetZoom(kestrix::TftZoom) override {}
  void TakeDib(kestrix::Dib d) override { dib = std::move(d); }
  void UpdateImageLayout(uint32_t) override {}
  void LoadFromCFile(kestrix::ByteSource& f, uint64_t offset) override { Touch(f, offset); }
  void LoadFromFile(kestrix::ByteSource& f, uint64_t offset) override { Touch(f, offset); }
  double LoadFromBuffer(const uint8_t* data, size_t size) override {
    block.assign(data, data + size);
    return 1;
  }
  void SetResolution(double) override {}
  kestrix::Dib dib;
  std::vector<uint8_t> block;

 private:
  void Touch(kestrix::ByteSource& f, uint64_t offset) {
    uint8_t b[16];
    f.ReadAt(offset, b, sizeof b);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = (rastio_set_pixel_limit(1u << 22), true);
  (void)limited;
  {
    kestrix::MemoryByteSource src(data, size);
    KeepingSink sink;
    std::string message;
    kestrix::OpenTftFile(sink, src, message);
  }
  kestrix::MemoryByteSource src(data, size);
  kestrix::ReadDibFile(src);
  return 0;
}
