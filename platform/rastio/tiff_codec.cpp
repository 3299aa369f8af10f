#include "rastio/tiff_codec.h"

#include "rastio/capture_metadata.h"
#include "rastio/cv_codec.h"
#include "rastio/dib_mat.h"
#include "rastio/memory_tiff.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace rastio {

namespace {

uint16_t Field16(TIFF* t, ttag_t tag, uint16_t fallback) {
  uint16_t v = fallback;
  return TIFFGetFieldDefaulted(t, tag, &v) == 1 ? v : fallback;
}

DibPtr ReadThroughOpenCv(ByteView file, int significantBits) {
  const cv::Mat img = OpenCvDecode(file, cv::IMREAD_UNCHANGED);
  if (img.empty()) Fail("This TIFF form could not be decoded, or the file is damaged.");
  return FromDecodedPicture(img, significantBits);
}

// Rows of a strip-organised, contiguous TIFF, one strip at a time, top-down.
template <typename RowSink>
void ReadStrips(TIFF* t, uint32_t height, RowSink sink) {
  const tmsize_t stripSize = TIFFStripSize(t);
  const tmsize_t rowBytes = TIFFScanlineSize(t);
  uint32_t rowsPerStrip = height;
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (stripSize <= 0 || rowBytes <= 0 || rowsPerStrip == 0) Fail("The TIFF file's strip layout is damaged.");
  Bytes strip(static_cast<size_t>(stripSize));
  for (uint32_t y = 0; y < height; y += rowsPerStrip) {
    const tstrip_t s = TIFFComputeStrip(t, y, 0);
    if (TIFFReadEncodedStrip(t, s, strip.data(), stripSize) < 0) Fail("The TIFF file is truncated or damaged.");
    const uint32_t rows = std::min(rowsPerStrip, height - y);
    if (uint64_t(rows) * uint64_t(rowBytes) > strip.size()) Fail("The TIFF file's strip layout is damaged.");
    for (uint32_t r = 0; r < rows; ++r) sink(y + r, strip.data() + size_t(r) * size_t(rowBytes));
  }
}

}  // namespace

bool LooksLikeTiff(ByteView f) {
  return f.size() >= 4 && ((f[0] == 'I' && f[1] == 'I' && f[2] == 42 && f[3] == 0) ||
                           (f[0] == 'M' && f[1] == 'M' && f[2] == 0 && f[3] == 42) ||
                           (f[0] == 'I' && f[1] == 'I' && f[2] == 43 && f[3] == 0) ||
                           (f[0] == 'M' && f[1] == 'M' && f[2] == 0 && f[3] == 43));
}

TiffPicture ReadTiff(ByteView file, int significantBits, bool wantBlock) {
  auto m = MemoryTiff::OpenForReading(file);
  TIFF* t = m->tiff();
  uint32_t width = 0, height = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  CheckPictureSize(width, height);
  const uint16_t bits = Field16(t, TIFFTAG_BITSPERSAMPLE, 1);
  const uint16_t spp = Field16(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  const uint16_t photometric = Field16(t, TIFFTAG_PHOTOMETRIC, 0xFFFF);
  const uint16_t planar = Field16(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  const uint16_t format = Field16(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);

  TiffPicture out;
  if (wantBlock) {
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    if (TIFFGetField(t, kTiffBlockTag, &count, &data) == 1 && data != nullptr) out.block = Bytes(data, data + count);
  }

  const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  const bool ours = !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT &&
                    ((photometric == PHOTOMETRIC_PALETTE && spp == 1 && (bits == 1 || bits == 4 || bits == 8)) ||
                     (grey && spp == 1 && (bits == 1 || bits == 8 || bits == 16)) ||
                     (photometric == PHOTOMETRIC_RGB && (spp == 3 || spp == 4) && (bits == 8 || bits == 16)));
  if (!ours) {
    out.dib = ReadThroughOpenCv(file, significantBits);
    return out;
  }

  if (photometric == PHOTOMETRIC_PALETTE || (grey && bits == 1)) {
    DibPtr dib = AllocDib(width, height, bits);
    const auto l = dib_layout::LayoutOf(*dib);
    RGBQUAD* pal = PaletteOf(dib.get());
    const uint32_t entries = 1u << bits;
    if (photometric == PHOTOMETRIC_PALETTE) {
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b) != 1) Fail("The TIFF file's colour map is missing.");
      for (uint32_t i = 0; i < entries; ++i) pal[i] = RGBQUAD{uint8_t(b[i] >> 8), uint8_t(g[i] >> 8), uint8_t(r[i] >> 8), 0};
    } else {
      const bool white0 = photometric == PHOTOMETRIC_MINISWHITE;
      pal[white0 ? 1 : 0] = RGBQUAD{0, 0, 0, 0};
      pal[white0 ? 0 : 1] = RGBQUAD{255, 255, 255, 0};
    }
    const size_t rowBytes = (size_t(width) * bits + 7) / 8;
    ReadStrips(t, height, [&](uint32_t y, const uint8_t* row) {
      std::memcpy(PixelsOf(dib.get(), l) + uint64_t(height - 1 - y) * l.stride, row, rowBytes);
    });
    out.dib = std::move(dib);
    return out;
  }

  // Grey and RGB samples straight into the bitmap's rows: grey 8-bit keeps one sample
  // (grey ramp), everything else becomes B, G, R; 16-bit samples take the deep form of
  // the significant bits, shifted down (never rounded up past the form's maximum).
  const bool wide = bits == 16;
  const uint16_t bc = wide ? DeepBitCountFor(significantBits) : (spp == 1 ? 8 : 24);
  DibPtr dib = AllocDib(width, height, bc);
  if (bc == 8) WriteGreyRamp(dib.get());
  const auto l = dib_layout::LayoutOf(*dib);
  const int shift = wide ? 16 - bc / 3 : 0;
  const uint16_t invert = photometric == PHOTOMETRIC_MINISWHITE ? (wide ? 0xFFFF : 0xFF) : 0;
  // One plain loop per form; rows of 16-bit samples are 2-byte aligned in both buffers.
  ReadStrips(t, height, [&](uint32_t y, const uint8_t* row) {
    uint8_t* d = PixelsOf(dib.get(), l) + uint64_t(height - 1 - y) * l.stride;
    if (bc == 8) {
      for (uint32_t x = 0; x < width; ++x) d[x] = uint8_t(row[x] ^ invert);
    } else if (!wide) {
      for (uint32_t x = 0; x < width; ++x, row += spp, d += 3) {
        d[0] = uint8_t(row[2] ^ invert);
        d[1] = uint8_t(row[1] ^ invert);
        d[2] = uint8_t(row[0] ^ invert);
      }
    } else {
      const auto* s16 = reinterpret_cast<const uint16_t*>(row);
      auto* d16 = reinterpret_cast<uint16_t*>(d);
      const size_t blue = spp == 1 ? 0 : 2, red = 0, green = spp == 1 ? 0 : 1;
      for (uint32_t x = 0; x < width; ++x, s16 += spp, d16 += 3) {
        d16[0] = uint16_t((s16[blue] ^ invert) >> shift);
        d16[1] = uint16_t((s16[green] ^ invert) >> shift);
        d16[2] = uint16_t((s16[red] ^ invert) >> shift);
      }
    }
  });
  out.dib = std::move(dib);
  return out;
}

namespace {

// Processors this thread may run on (its affinity, which a pinned process narrows).
unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return unsigned(std::max(1, CPU_COUNT(&set)));
}

// The strips of rows [first, end) of the picture, each encoded exactly as the file's own
// handle would encode it (the codec starts afresh at every strip), in a handle of their
// own: the strips' bytes, where each lies in `bytes`.
struct EncodedStrips {
  Bytes bytes;
  std::vector<uint64_t> offsets, counts;
};

template <typename Describe, typename RowOf>
EncodedStrips EncodeStrips(const Describe& describe, const RowOf& rowOf, uint32_t first, uint32_t end,
                           uint32_t rowsPerStrip, size_t expectedBytes) {
  auto m = MemoryTiff::OpenForWriting(expectedBytes);
  TIFF* t = m->tiff();
  describe(t, end - first);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  for (uint32_t y = first; y < end; ++y) {
    if (TIFFWriteScanline(t, const_cast<uint8_t*>(rowOf(y)), y - first, 0) < 0 || (y + 1 == end && !TIFFFlushData(t))) {
      Fail("The TIFF picture could not be encoded: " + m->lastError());
    }
  }
  EncodedStrips out;
  const uint32_t strips = TIFFNumberOfStrips(t);
  for (uint32_t s = 0; s < strips; ++s) {
    out.offsets.push_back(TIFFGetStrileOffset(t, s));
    out.counts.push_back(TIFFGetStrileByteCount(t, s));
  }
  out.bytes = m->Finish();
  for (uint32_t s = 0; s < strips; ++s) {
    if (out.offsets[s] > out.bytes.size() || out.counts[s] > out.bytes.size() - out.offsets[s]) {
      Fail("Internal: a TIFF strip lies outside its encoder's output.");
    }
  }
  return out;
}

}  // namespace

Bytes WriteTiff(const BITMAPINFOHEADER* dib, TiffCompression compression, ByteView block, unsigned threads) {
  const auto l = CheckedLayout(dib);
  // At most the samples unpacked (16-bit deep forms: as stored), the tags and the block.
  auto m = MemoryTiff::OpenForWriting(size_t(l.pixelBytes) + (size_t(64) << 10) + block.size());
  TIFF* t = m->tiff();
  const uint32_t width = uint32_t(dib->biWidth), height = uint32_t(dib->biHeight);
  const uint16_t codes[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE};
  const uint16_t bc = dib->biBitCount;
  const bool palette = dib_layout::IsPaletteBitCount(bc) && !HasGreyRamp(dib);
  const bool grey = bc == 8 && HasGreyRamp(dib);
  const bool deep = dib_layout::IsDeepBitCount(bc);
  if (!palette && dib_layout::IsPaletteBitCount(bc) && !grey) {
    Fail("Internal: palette bitmaps are written with their palette.");
  }
  const int channels = grey || palette ? 1 : 3;
  std::vector<uint16_t> r, g, b;
  if (palette) {
    const uint32_t n = 1u << bc;
    const RGBQUAD* pal = PaletteOf(dib);
    for (uint32_t i = 0; i < n; ++i) {
      r.push_back(uint16_t(pal[i].rgbRed * 257));
      g.push_back(uint16_t(pal[i].rgbGreen * 257));
      b.push_back(uint16_t(pal[i].rgbBlue * 257));
    }
  }
  // The tags that shape the samples and their encoding, for the file's handle and for
  // the handles that encode its strips in parallel alike.
  const auto describe = [&](TIFF* to, uint32_t rows) {
    TIFFSetField(to, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(to, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(to, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(to, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Baseline readers require a resolution; the picture has none of its own.
    TIFFSetField(to, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(to, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(to, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(to, TIFFTAG_COMPRESSION, codes[uint8_t(compression) % 3]);
    if (palette) {
      TIFFSetField(to, TIFFTAG_BITSPERSAMPLE, bc);
      TIFFSetField(to, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(to, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      TIFFSetField(to, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
      return;
    }
    TIFFSetField(to, TIFFTAG_BITSPERSAMPLE, deep ? 16 : 8);
    TIFFSetField(to, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(to, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (compression != TiffCompression::None) TIFFSetField(to, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  };
  describe(t, height);
  if (!block.empty()) TIFFSetField(t, kTiffBlockTag, uint32_t(block.size()), block.data());
  const int shift = deep ? 16 - bc / 3 : 0;
  if (deep && shift > 0) {
    const std::string packet = SignificantBitsPacket(bc / 3);
    TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(packet.size()), packet.data());
  }

  // Row y of the file (the top first) in the form the file stores, converted from the
  // stored rows one at a time into `row`: no copy of the whole picture. Always a copy:
  // libtiff's predictor rewrites the row it is given in place.
  const size_t pixelBytes = deep ? 6 : bc / 8;
  const size_t rowBytes = palette ? size_t(l.stride) : size_t(width) * channels * (deep ? 2 : 1);
  const auto convert = [&](uint32_t y, uint8_t* row) {
    const uint8_t* s = PixelsOf(dib, l) + uint64_t(height - 1 - y) * l.stride;
    if (palette || grey) {
      std::memcpy(row, s, palette ? rowBytes : width);
      return;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = s + x * pixelBytes;
      if (deep) {
        uint16_t* d = reinterpret_cast<uint16_t*>(row) + 3 * x;
        for (int c = 0; c < 3; ++c) d[c] = uint16_t(ReadLe16(p + 2 * (2 - c)) << shift);
      } else {
        uint8_t* d = row + 3 * x;
        d[0] = p[2];
        d[1] = p[1];
        d[2] = p[0];
      }
    }
  };

  const uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  // Compressing is most of a save, and strips are compressed independently: bands of
  // strips go to threads of their own when there are enough strips to share.
  constexpr uint32_t kMinStripsPerBand = 16;
  if (threads == 0) threads = std::min(UsableProcessors(), 8u);
  const uint32_t bands = compression == TiffCompression::None
                             ? 1
                             : std::max(1u, std::min<uint32_t>(threads, strips / kMinStripsPerBand));
  if (bands == 1) {
    Bytes row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
      convert(y, row.data());
      if (TIFFWriteScanline(t, row.data(), y, 0) < 0) Fail("The TIFF picture could not be encoded: " + m->lastError());
    }
    return m->Finish();
  }

  std::vector<EncodedStrips> encoded(bands);
  // A band's failure (an encoder error, or memory) reaches the caller as it was thrown.
  std::vector<std::exception_ptr> errors(bands);
  {
    std::vector<std::thread> workers;
    workers.reserve(bands);
    for (uint32_t k = 0; k < bands; ++k) {
      const uint32_t first = uint32_t(uint64_t(strips) * k / bands) * rowsPerStrip;
      const uint32_t end = std::min<uint64_t>(height, uint64_t(uint64_t(strips) * (k + 1) / bands) * rowsPerStrip);
      const size_t expected = rowBytes * (end - first) + (size_t(64) << 10);
      const auto work = [&, k, first, end, expected] {
        try {
          Bytes row(rowBytes);
          encoded[k] = EncodeStrips(
              describe,
              [&](uint32_t y) {
                convert(y, row.data());
                return row.data();
              },
              first, end, rowsPerStrip, expected);
        } catch (...) {
          errors[k] = std::current_exception();
        }
      };
      if (k + 1 == bands) {
        work();  // the last band on the calling thread
        continue;
      }
      try {
        workers.emplace_back(work);
      } catch (const std::system_error&) {
        work();  // no thread to be had: this band here, in turn
      }
    }
    for (std::thread& w : workers) w.join();
  }
  tstrip_t s = 0;
  for (uint32_t k = 0; k < bands; ++k) {
    if (errors[k]) std::rethrow_exception(errors[k]);
    EncodedStrips& e = encoded[k];
    for (size_t i = 0; i < e.offsets.size(); ++i, ++s) {
      if (TIFFWriteRawStrip(t, s, const_cast<uint8_t*>(e.bytes.data() + e.offsets[i]), tmsize_t(e.counts[i])) < 0) {
        Fail("The TIFF picture could not be written: " + m->lastError());
      }
    }
    e.bytes = Bytes();  // copied into the file: at most one band is held twice
  }
  if (s != strips) Fail("Internal: the TIFF picture's strips do not add up.");
  return m->Finish();
}

}  // namespace rastio
