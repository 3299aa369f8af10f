#include "rastio/tiff_codec.h"

#include "rastio/capture_metadata.h"
#include "rastio/cv_codec.h"
#include "rastio/dib_mat.h"
#include "rastio/memory_tiff.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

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

Bytes WriteTiff(const BITMAPINFOHEADER* dib, TiffCompression compression, ByteView block) {
  const auto l = CheckedLayout(dib);
  // At most the samples unpacked (16-bit deep forms: as stored), the tags and the block.
  auto m = MemoryTiff::OpenForWriting(size_t(l.pixelBytes) + (size_t(64) << 10) + block.size());
  TIFF* t = m->tiff();
  const uint32_t width = uint32_t(dib->biWidth), height = uint32_t(dib->biHeight);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Baseline readers require a resolution; the picture has none of its own.
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const uint16_t codes[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE};
  TIFFSetField(t, TIFFTAG_COMPRESSION, codes[uint8_t(compression) % 3]);
  if (!block.empty()) TIFFSetField(t, kTiffBlockTag, uint32_t(block.size()), block.data());

  const uint16_t bc = dib->biBitCount;
  auto writeRows = [&](auto rowOf) {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    for (uint32_t y = 0; y < height; ++y) {
      if (TIFFWriteScanline(t, const_cast<uint8_t*>(rowOf(y)), y, 0) < 0) {
        Fail("The TIFF picture could not be encoded: " + m->lastError());
      }
    }
  };

  if (dib_layout::IsPaletteBitCount(bc) && !HasGreyRamp(dib)) {
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bc);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    const uint32_t n = 1u << bc;
    std::vector<uint16_t> r(n), g(n), b(n);
    const RGBQUAD* pal = PaletteOf(dib);
    for (uint32_t i = 0; i < n; ++i) {
      r[i] = uint16_t(pal[i].rgbRed * 257);
      g[i] = uint16_t(pal[i].rgbGreen * 257);
      b[i] = uint16_t(pal[i].rgbBlue * 257);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    Bytes row(size_t(l.stride));
    writeRows([&](uint32_t y) {
      std::memcpy(row.data(), PixelsOf(dib, l) + uint64_t(height - 1 - y) * l.stride, row.size());
      return row.data();
    });
    return m->Finish();
  }

  // Grey, 8-bit RGB or 16-bit RGB, converted one row at a time from the stored rows:
  // no copy of the whole picture.
  const bool grey = bc == 8 && HasGreyRamp(dib);
  const bool deep = dib_layout::IsDeepBitCount(bc);
  if (dib_layout::IsPaletteBitCount(bc) && !grey) Fail("Internal: palette bitmaps are written with their palette.");
  const int channels = grey ? 1 : 3;
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, deep ? 16 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  if (compression != TiffCompression::None) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  const int shift = deep ? 16 - bc / 3 : 0;
  if (deep && shift > 0) {
    const std::string packet = SignificantBitsPacket(bc / 3);
    TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(packet.size()), packet.data());
  }
  const size_t pixelBytes = deep ? 6 : bc / 8;
  Bytes row(size_t(width) * channels * (deep ? 2 : 1));
  writeRows([&](uint32_t y) -> const uint8_t* {
    // Always a copy: libtiff's predictor rewrites the row it is given in place.
    const uint8_t* s = PixelsOf(dib, l) + uint64_t(height - 1 - y) * l.stride;
    if (grey) {
      std::memcpy(row.data(), s, width);
      return row.data();
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = s + x * pixelBytes;
      if (deep) {
        uint16_t* d = reinterpret_cast<uint16_t*>(row.data()) + 3 * x;
        for (int c = 0; c < 3; ++c) d[c] = uint16_t(ReadLe16(p + 2 * (2 - c)) << shift);
      } else {
        uint8_t* d = row.data() + 3 * x;
        d[0] = p[2];
        d[1] = p[1];
        d[2] = p[0];
      }
    }
    return row.data();
  });
  return m->Finish();
}

}  // namespace rastio
