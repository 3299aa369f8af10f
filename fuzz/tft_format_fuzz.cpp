// The shared TFT form reader on arbitrary bytes: form detection, the bitmap-part checks
// and the bzip2 reading loop. Failures must be one of the reader's own messages.
#include "rastio/tft_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    rastio::SetPixelLimit(uint64_t(16) << 20);
    return true;
  }();
  (void)limited;
  const rastio::ByteView bytes(data, size);
  try {
    tft::File f = tft::Read(bytes, true);
    if (f.dib) {
      const dib_layout::Layout l = dib_layout::LayoutOf(*f.dib);
      if (!l.valid) std::abort();
      volatile uint8_t last = reinterpret_cast<const uint8_t*>(f.dib.get())[l.blockSize - 1];
      (void)last;
    }
    if (f.form == tft::Form::Jpeg && f.jpeg.data() + f.jpeg.size() > data + size) std::abort();
  } catch (const tft::Error& e) {
    const char* known[] = {tft::kBadSyntax,      tft::kBadHeader, tft::kBitCountNotSupported,
                           tft::kInvalidFileSize, tft::kLowMemory, tft::kFailedToRead};
    bool ok = false;
    for (const char* k : known) ok |= std::strcmp(e.what(), k) == 0;
    if (!ok) std::abort();
  }
  // Reading from a C stream takes the same path as memory.
  if (std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
    try {
      tft::FileSource file(f);
      if (size >= 3 && data[0] == 'B' && data[1] == 'Z') {
        tft::Bzip2Source packed(file);
        tft::ReadBitmapPart(packed);
      } else {
        tft::ReadBitmapPart(file);
      }
    } catch (const tft::Error&) {
    }
    std::fclose(f);
  }
  return 0;
}
