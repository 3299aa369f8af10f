/*
 * Writes the tables of the three corrections to files and reads them back into a pipeline. Import
 * checks the header and reads the data without a lock, then takes the correction's mutex to
 * publish a new table object and mark it ready. Export holds the same mutex while it encodes and
 * writes. Encode and Decode mirror each other and must change together, as must the header code on
 * both sides.
 */
#include "pipeline/correction_files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "win/atomic_file.h"

namespace ostrel {

namespace {

using Guid = std::array<uint8_t, 16>;

// Ties a correction to its identifier and trace texts. The identifier is kept in file byte order,
// so it is compared and copied as plain bytes.
struct FileKind {
  PlCorrection which;
  Guid id;
  const char* import_tag;
  const char* ready_again;  // the line of an import over a ready table
};

// Import compares all 16 bytes, so changing one would make it reject the files already written
// with the old value.
constexpr FileKind kKinds[] = {
    {PlCorrection::kDark,
     {0x6c, 0x6a, 0x0a, 0xf6, 0x15, 0x51, 0xa8, 0x4e, 0x9d, 0xb0, 0x30, 0x1f, 0x74, 0xbe, 0xbe, 0x7f},
     "PL_DfcImport", "sfalse"},
    {PlCorrection::kFlat,
     {0x16, 0x97, 0x9b, 0x49, 0x41, 0xa2, 0xe8, 0x4e, 0xb1, 0x9f, 0x9f, 0xb4, 0xe9, 0x0f, 0xe5, 0x17},
     "PL_FfcImport", "false"},
    {PlCorrection::kPattern,
     {0x70, 0x7b, 0x72, 0x2a, 0x24, 0xd2, 0x6a, 0x46, 0xa3, 0x29, 0x82, 0x1c, 0xa1, 0xf3, 0x1d, 0x91},
     "PL_FpncImport", "sfalse"},
};

// 16 + 4 + 4 + 1 bytes. The fields are placed by offset because a struct of them would normally be
// padded to 28 bytes.
constexpr size_t kHeaderBytes = 25;

const FileKind& KindOf(PlCorrection which) {
  for (const FileKind& k : kKinds) {
    if (k.which == which) return k;
  }
  return kKinds[0];
}

// References into one pipeline, so it must not outlive it. The mutex guards ready and run; the
// callback is called after the mutex is released.
struct Access {
  std::mutex& mutex;
  uint8_t& ready;
  PlCorrectionRun& run;
  const std::function<void()>& callback;
};

Access AccessOf(Pipeline& p, PlCorrection which) {
  switch (which) {
    case PlCorrection::kFlat: return {p.FfcMutex, p.FfcReady, p.FfcRun, p.Callbacks.FfcCallback};
    case PlCorrection::kDark: return {p.DfcMutex, p.DfcReady, p.DfcRun, p.Callbacks.DfcCallback};
    default: return {p.FpncMutex, p.FpncReady, p.FpncRun, p.Callbacks.FpncCallback};
  }
}

// Planes of the current pixel format: 1 raw and GMCY, 3 RGB888 and YUV-type, 0 none.
uint8_t PlanesOf(uint8_t pixel_format) {
  switch (pixel_format) {
    case 5: case 6: case 7: case 8: case 11: return 3;
    default: return pixel_format <= 18 ? 1 : 0;
  }
}

size_t SampleBytes(PlCorrection which, const Pipeline& p) {
  // A 12-bit pipeline stores two bytes per dark value, an 8-bit one a single byte. Gains and
  // offsets take four at any depth.
  if (which == PlCorrection::kDark) return p.BitDepth > 8 ? 2 : 1;
  return 4;
}

void PutU32(uint8_t* at, uint32_t v) {
  // Shifting instead of copying memory fixes the byte order whatever the host: 0x01020304 is
  // stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
  // Each byte is widened before its shift, since a plain int would run into the sign bit for a top
  // byte of 0x80 or more.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The data of a table set in file order (little-endian samples).
std::vector<uint8_t> Encode(PlCorrection which, const PlCorrectionTables& t, size_t sample, size_t count) {
  // The table must hold at least count entries; Export checks that before the call. Negative
  // offsets keep their two's complement bits: -2 is written as FE FF FF FF, and Decode turns it
  // back into -2.
  std::vector<uint8_t> out(count * sample);
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    if (which == PlCorrection::kDark) v = t.Dark[i];
    else if (which == PlCorrection::kFlat) v = t.Gain[i];
    else v = uint32_t(t.Offset[i]);
    for (size_t b = 0; b < sample; ++b) out[i * sample + b] = uint8_t(v >> (8 * b));
  }
  return out;
}

void Decode(PlCorrection which, const std::vector<uint8_t>& data, size_t sample, PlCorrectionTables& t) {
  // The entry count follows from the data size, so data must hold whole samples; Import sizes it
  // that way.
  const size_t count = data.size() / sample;
  const auto value = [&](size_t i) {
    uint32_t v = 0;
    for (size_t b = 0; b < sample; ++b) v |= uint32_t(data[i * sample + b]) << (8 * b);
    return v;
  };
  if (which == PlCorrection::kDark) {
    t.Dark.resize(count);
    for (size_t i = 0; i < count; ++i) t.Dark[i] = uint16_t(value(i));
    t.DarkPixels.clear();  // an imported dark frame brings no hot-pixel list
  } else if (which == PlCorrection::kFlat) {
    t.Gain.resize(count);
    for (size_t i = 0; i < count; ++i) t.Gain[i] = value(i);
  } else {
    t.Offset.resize(count);
    for (size_t i = 0; i < count; ++i) t.Offset[i] = int32_t(value(i));
  }
}

// unique_ptr does not call its deleter for a null pointer, so a failed fopen needs no special
// case.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

HRESULT Import(Pipeline* p, PlCorrection which, const char* path, int32_t width, int32_t height) {
  if (p == nullptr) return E_UNEXPECTED;
  const FileKind& kind = KindOf(which);
  const char* tag = kind.import_tag;
  const uint8_t planes = PlanesOf(p->PixelFormat);
  if (planes == 0) return E_UNEXPECTED;
  if (path == nullptr || width <= 0 || height <= 0) return E_INVALIDARG;
  // Binary mode matters: text mode on Windows would alter line-end bytes inside the samples.
  File f(std::fopen(path, "rb"));
  if (!f) {
    OSTREL_TRACE_ERROR("%s: failed to open file", tag);
    return E_INVALIDARG;
  }
  uint8_t header[kHeaderBytes];
  if (std::fread(header, 1, kHeaderBytes, f.get()) != kHeaderBytes) {
    OSTREL_TRACE_ERROR("%s: bad file format", tag);
    return E_INVALIDARG;
  }
  const int32_t file_w = int32_t(GetU32(header + 16));
  const int32_t file_h = int32_t(GetU32(header + 20));
  const uint8_t file_bits = header[24];
  // The file has to match the size the caller expects, and the buffer below is sized from that.
  // One raw plane of gains at 1920 x 1080 takes 1 x 1920 x 1080 x 4 = 8,294,400 bytes.
  if (file_w != width || file_h != height || file_bits != p->BitDepth ||
      std::memcmp(header, kind.id.data(), 16) != 0) {
    OSTREL_TRACE_ERROR("%s: mismatch, width(%d, %d), height(%d, %d), bitdepth(%hhu, %hhu)", tag, file_w, width,
                       file_h, height, file_bits, p->BitDepth);
    return E_INVALIDARG;
  }
  const size_t sample = SampleBytes(which, *p);
  std::vector<uint8_t> data(size_t(planes) * size_t(width) * size_t(height) * sample);
  if (std::fread(data.data(), 1, data.size(), f.get()) != data.size()) {
    OSTREL_TRACE_ERROR("%s: read file failed", tag);
    return E_INVALIDARG;
  }
  // Closed here so that the file is not held open during the swap and the callback.
  f.reset();
  Access a = AccessOf(*p, which);
  HRESULT hr = S_OK;
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    // A copy is changed and swapped in, never the published object, because a frame being
    // corrected may still hold the old one.
    auto t = a.run.Tables ? std::make_shared<PlCorrectionTables>(*a.run.Tables) : std::make_shared<PlCorrectionTables>();
    t->Width = width;
    t->Height = height;
    t->Planes = planes;
    Decode(which, data, sample, *t);
    a.run.Tables = std::move(t);
    if (a.ready != 0) {
      hr = S_FALSE;
      OSTREL_TRACE("%s: %s", tag, kind.ready_again);
    } else {
      a.ready = 1;
      OSTREL_TRACE("%s: ok", tag);
    }
  }
  // Called without the mutex, which is not recursive, so the callback may use functions that lock
  // it. Replacing tables that were ready gives S_FALSE and no callback.
  if (hr == S_OK) a.callback();
  return hr;
}

HRESULT Export(Pipeline* p, PlCorrection which, const char* path, int32_t width, int32_t height) {
  if (p == nullptr) return E_UNEXPECTED;
  if (path == nullptr || width <= 0 || height <= 0) return E_INVALIDARG;
  Access a = AccessOf(*p, which);
  // Held until the write is done, since t below refers to the tables without sharing their
  // ownership.
  std::lock_guard<std::mutex> lock(a.mutex);
  if (a.ready == 0 || !a.run.Tables) return E_UNEXPECTED;
  const PlCorrectionTables& t = *a.run.Tables;
  const size_t count = size_t(t.Planes) * size_t(width) * size_t(height);
  const size_t have = which == PlCorrection::kDark ? t.Dark.size() : which == PlCorrection::kFlat ? t.Gain.size()
                                                                                                   : t.Offset.size();
  // The tables hold one frame size; another size has nothing to write.
  if (t.Width != width || t.Height != height || have < count) return E_UNEXPECTED;
  std::vector<uint8_t> bytes(kHeaderBytes);
  const FileKind& kind = KindOf(which);
  std::memcpy(bytes.data(), kind.id.data(), 16);
  PutU32(bytes.data() + 16, uint32_t(width));
  PutU32(bytes.data() + 20, uint32_t(height));
  bytes[24] = p->BitDepth;
  const std::vector<uint8_t> data = Encode(which, t, SampleBytes(which, *p), count);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // Complete files only, and each writer under a name of its own.
  const win::ReplaceResult r = win::WriteFileAtomically(path, bytes.data(), bytes.size());
  if (r.failed == win::ReplaceStep::kCreate) return E_INVALIDARG;  // no such folder, or not writable
  // The result converts to true only on success; failures after the create step end up as E_FAIL.
  return r ? S_OK : E_FAIL;
}

}  // namespace

HRESULT PL_DfcImport(Pipeline* p, const char* path, int32_t w, int32_t h) { return Import(p, PlCorrection::kDark, path, w, h); }
HRESULT PL_FfcImport(Pipeline* p, const char* path, int32_t w, int32_t h) { return Import(p, PlCorrection::kFlat, path, w, h); }
HRESULT PL_FpncImport(Pipeline* p, const char* path, int32_t w, int32_t h) {
  return Import(p, PlCorrection::kPattern, path, w, h);
}
HRESULT PL_DfcExport(Pipeline* p, const char* path, int32_t w, int32_t h) { return Export(p, PlCorrection::kDark, path, w, h); }
HRESULT PL_FfcExport(Pipeline* p, const char* path, int32_t w, int32_t h) { return Export(p, PlCorrection::kFlat, path, w, h); }
HRESULT PL_FpncExport(Pipeline* p, const char* path, int32_t w, int32_t h) {
  return Export(p, PlCorrection::kPattern, path, w, h);
}

}  // namespace ostrel
