/*
 * Sorts a TFT file by its lead bytes into plain, packed or embedded JPEG, decodes the picture and
 * passes it to the view, followed by the measurements stored behind it. Each form's reader
 * finishes decoding before its first call on the view, so a refused file leaves the view as it
 * was. HandOver then makes the calls that the three forms share. Packed files are read again from
 * offset 0, because the lead is itself part of the bzip2 stream.
 */
#include "imaging/tft_reader.h"

#include "imaging/bitmap_part.h"
#include "imaging/memory_budget.h"
#include "imaging/picture_readers.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace kestrix {
namespace {

constexpr uint32_t kAllLayoutFlags = 255;

std::string ErrorCode(int code) { return "Error code: " + std::to_string(code); }

void HandOver(TftViewSink& view, Dib dib) {
  // The size is taken first because the dib is moved into the view further down.
  const int w = int(dib.width());
  const int h = int(dib.height());
  view.SetZoom(view.CalcFitZoom(w, h));
  view.TakeDib(std::move(dib));
  view.UpdateImageLayout(kAllLayoutFlags);
}

// The measurement block after a packed bitmap: a u32 length, then that many bytes.
// Anything missing, short or damaged is skipped: the picture stands on its own.
void LoadPackedBlock(TftViewSink& view, tft::Source& unpacked) {
  try {
    uint8_t len[4];
    if (unpacked.Read(len, 4) != 4) return;
    uint32_t n;
    std::memcpy(&n, len, 4);
    if (n == 0 || n > ImageMemoryBudget()) return;
    std::vector<uint8_t> block;
    // Grown as bytes arrive, so a length field cannot make us allocate ahead of them.
    uint8_t piece[65536];
    while (block.size() < n) {
      // The last read is capped so that the block ends exactly at n: for n = 70000, full reads
      // bring 65536 and then 4464 bytes.
      const size_t got = unpacked.Read(piece, std::min<size_t>(sizeof piece, n - block.size()));
      // A stream that ends early drops the whole block, so the container is not given a partial
      // one.
      if (got == 0) return;
      block.insert(block.end(), piece, piece + got);
    }
    const double resolution = view.LoadFromBuffer(block.data(), block.size());
    // 2^-52 is about 2.2e-16; a zero, negative or NaN resolution fails this comparison too and is
    // not passed on.
    if (resolution >= std::ldexp(1.0, -52)) view.SetResolution(resolution);
  } catch (const std::exception&) {
  }
}

bool ReadPlain(TftViewSink& view, ByteSource& file, std::string& message) {
  SourceCursor cursor(file, 0);
  Dib dib = ReadBitmapPartWithin(cursor, SizeField::Checked);
  if (!dib) {
    message = tft::kLowMemory;
    return false;
  }
  view.SetTftForm(uint32_t(tft::Form::Plain));
  HandOver(view, std::move(dib));
  // The cursor now stands just behind the rows, where the measurements start.
  view.LoadFromCFile(file, cursor.position());
  return true;
}

bool ReadJpeg(TftViewSink& view, ByteSource& file, const uint8_t* lead, Edition edition) {
  uint32_t p;
  std::memcpy(&p, lead + 10, 4);
  Dib dib = ReadEmbeddedJpeg(file, tft::kLeadSize, p, 0);
  if (!dib) return false;
  view.SetTftForm(uint32_t(tft::Form::Jpeg));
  view.ClearImageInfo();
  HandOver(view, std::move(dib));
  // With p = 1000 the measurements start at 14 + 1000 = 1014; the sum is made in 64 bits so that a
  // large p cannot wrap.
  if (edition == Edition::kStandard) view.LoadFromFile(file, tft::kLeadSize + uint64_t(p));
  return true;
}

}  // namespace

bool ReadTftPacked(TftViewSink& view, ByteSource& file, std::string& message, Edition edition) {
  message.clear();
  try {
    SourceCursor raw(file, 0);
    tft::Bzip2Source unpacked(raw);
    Dib dib;
    // A system error while the picture is unpacked becomes a fixed text here, while for the other
    // forms OpenTftFile reports its code.
    try {
      dib = ReadBitmapPartWithin(unpacked, SizeField::Checked);
    } catch (const SystemReadError&) {
      message = tft::kFailedToRead;
      return false;
    }
    if (!dib) {
      message = tft::kLowMemory;
      return false;
    }
    view.SetTftForm(uint32_t(tft::Form::Packed));
    view.ClearImageInfo();
    HandOver(view, std::move(dib));
    if (edition == Edition::kStandard) LoadPackedBlock(view, unpacked);
    return true;
  } catch (const tft::Error& e) {
    message = e.what();
    return false;
  }
}

bool ReadTftPacked(TftViewSink& view, const std::string& path, std::string& message, Edition edition) {
  const auto file = OpenForReading(path);
  if (!file) {
    message = std::strerror(errno);
    return false;
  }
  return ReadTftPacked(view, *file, message, edition);
}

bool OpenTftFile(TftViewSink& view, ByteSource& file, std::string& message, Edition edition) {
  message.clear();
  try {
    uint8_t lead[tft::kLeadSize];
    const std::optional<size_t> got = file.ReadAt(0, lead, sizeof lead);
    if (!got) throw SystemReadError(errno);
    if (*got < sizeof lead) {
      message = tft::kFailedToRead;
      return false;
    }
    switch (tft::DetectForm(rastio::ByteView(lead, sizeof lead))) {
      case tft::Form::Plain:
        return ReadPlain(view, file, message);
      case tft::Form::Jpeg:
        return ReadJpeg(view, file, lead, edition);
      case tft::Form::Packed:
        // A lead that is neither plain nor JPEG lands here, as a plain header with a reserved byte
        // set does.
        break;
    }
    return ReadTftPacked(view, file, message, edition);
  } catch (const SystemReadError& e) {
    message = ErrorCode(e.code);
  } catch (const tft::Error& e) {
    message = e.what();
  }
  return false;
}

bool OpenTftFile(TftViewSink& view, const std::string& path, std::string& message, Edition edition) {
  const auto file = OpenForReading(path);
  if (!file) {
    message = ErrorCode(errno);
    return false;
  }
  return OpenTftFile(view, *file, message, edition);
}

}  // namespace kestrix
