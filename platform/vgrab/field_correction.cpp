/*
 * Corrects received frames in place, subtracting a dark field and multiplying by a flat field's
 * gains, and makes those fields from live frames or files. Apply runs once a frame: under mu_ it
 * copies the field pointers and picks up new capture requests, then it feeds running captures and
 * last corrects the samples. Collect sums frames until Finish turns the sums into a field,
 * publishes it and switches it on. Other threads reach the stage through mu_ and atomics, while
 * the captures and adapted fields are used without a lock, so Apply must not run twice at once.
 * The C-style functions at the end find or create the stage on a handle and forward to it.
 */
#include "field_correction.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "engine.h"
#include "rastio/dib_layout.h"

namespace vgrab {
namespace {

constexpr uint8_t kFlatSignature[8] = {'K', 'X', 'F', 'F', 'C', 0, 1, 0};
// The signature, then width, height and channel count as 32-bit values: 20 bytes. The gains
// follow, and a CRC-32 of all that precedes it closes the file.
constexpr size_t kFlatHeaderBytes = 8 + 3 * 4;
constexpr size_t kBitmapFileHeaderBytes = 14;
// Bounds the memory an imported file can ask for, and keeps the byte count of a flat file within
// the 32-bit length that crc32 takes.
constexpr int32_t kLargestField = 8192;
// A gain above this is a dead pixel's, not a vignette's.
constexpr float kFieldMaxGain = 1024.0f;
// Flat values below this (on the 8-bit scale) are dead pixels: they keep gain 1.
constexpr double kDeadFlat = 1.0 / 256;

// Copied because p may be unaligned. The value is in the host's byte order, which agrees with the
// little-endian fields of a bitmap on a little-endian host.
uint32_t FieldLoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void FieldAppendU32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + 4);
}

// The 64-bit parameters keep an unsigned size from a file, such as 4294967295, from turning
// negative before it is compared. A wanted size that is not positive in both directions accepts
// any size within the limit; otherwise the match must be exact.
bool FieldSizeAllowed(int64_t width, int64_t height, int32_t want_width, int32_t want_height) {
  if (width < 1 || height < 1 || width > kLargestField || height > kLargestField) return false;
  if (want_width > 0 && want_height > 0) return width == want_width && height == want_height;
  return true;
}

// Where the correctable samples of a received frame lie.
struct FieldSampleLayout {
  bool valid = false;
  int32_t channels = 0;    // field values a pixel: 3 for BGR, 1 for luma
  size_t bytes = 1;        // bytes a sample
  size_t step = 1;         // bytes from one corrected sample to the next in a row
  size_t row_samples = 0;  // corrected samples a row
  size_t stride = 0;
};

// An invalid layout is the answer for compressed, empty or too short frames, so callers test valid
// before they touch data. For YUYV of width 4 it gives 4 samples at bytes 0, 2, 4 and 6 of a row
// of at least 8 bytes; the chroma between them is stepped over.
FieldSampleLayout FieldLayoutOf(const SourceFrame& f) {
  FieldSampleLayout l;
  if (f.width < 1 || f.height < 1) return l;
  const size_t w = size_t(f.width);
  size_t min_stride = 0;
  switch (f.form) {
    case PixelForm::kBgr24:
      l = {.valid = true, .channels = 3, .bytes = 1, .step = 1, .row_samples = w * 3, .stride = 0};
      min_stride = w * 3;
      break;
    case PixelForm::kBgr48:
      l = {.valid = true, .channels = 3, .bytes = 2, .step = 2, .row_samples = w * 3, .stride = 0};
      min_stride = w * 6;
      break;
    case PixelForm::kGrey:
    case PixelForm::kNv12:  // the luma plane comes first
      l = {.valid = true, .channels = 1, .bytes = 1, .step = 1, .row_samples = w, .stride = 0};
      min_stride = w;
      break;
    case PixelForm::kYuyv:  // Y0 U Y1 V: luma at the even bytes
      l = {.valid = true, .channels = 1, .bytes = 1, .step = 2, .row_samples = w, .stride = 0};
      min_stride = w * 2;
      break;
    case PixelForm::kMjpeg:
      return FieldSampleLayout{};
  }
  // A stride of 0 means tightly packed rows. The check that follows divides the data size by the
  // stride rather than multiplying by the height, so it cannot overflow.
  l.stride = f.stride != 0 ? f.stride : min_stride;
  // Only the rows that hold samples are touched; the converter checks the rest.
  if (l.stride < min_stride || f.data.size() / l.stride < size_t(f.height)) return FieldSampleLayout{};
  return l;
}

// The byte offset of a picture row (top-down) in the frame's data.
size_t FieldRowOffset(const SourceFrame& f, const FieldSampleLayout& l, int32_t y) {
  // Fields are stored top-down whatever the frame's order, so one field fits both. In a bottom-up
  // frame of 480 rows, picture row 0 is stored row 479.
  return size_t(f.bottom_up ? f.height - 1 - y : y) * l.stride;
}

float FieldSampleAt(const uint8_t* row, const FieldSampleLayout& l, size_t i) {
  const uint8_t* p = row + i * l.step;
  // Two-byte samples are put together low byte first, which needs no alignment and does not depend
  // on the host's byte order.
  return l.bytes == 2 ? float(uint32_t(p[0]) | uint32_t(p[1]) << 8) : float(p[0]);
}

// Converts between one and three channels, and only when the counts differ: the first branch reads
// three values a pixel, the second reads one. Matching sees to that by returning a field with the
// right count as it is. Going to one channel takes the plain mean, so 30, 60, 90 become 60.
Field FieldRechannelled(const Field& in, int32_t channels) {
  Field out{.width = in.width, .height = in.height, .channels = channels, .values = {}};
  const size_t pixels = size_t(in.width) * size_t(in.height);
  out.values.resize(pixels * size_t(channels));
  for (size_t p = 0; p < pixels; ++p) {
    if (channels == 1) {
      const float* v = &in.values[p * 3];
      out.values[p] = (v[0] + v[1] + v[2]) / 3.0f;
    } else {
      std::fill_n(&out.values[p * 3], 3, in.values[p]);
    }
  }
  return out;
}

int32_t ReadFieldFile(const char* path, uint64_t limit, std::vector<uint8_t>& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return int32_t(0x80070002u);  // file not found
  int32_t result = kSOk;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    result = kEFail;
  } else {
    const long length = std::ftell(file);
    if (length < 0) {
      result = kEFail;
    } else if (uint64_t(length) > limit) {
      // Checked before the buffer is sized, so a huge file is refused without allocating for it.
      // An empty file is read successfully and left for the parsers to reject by its length.
      result = kEInvalidArg;  // longer than any field of this size
    } else {
      out.resize(size_t(length));
      std::rewind(file);
      if (std::fread(out.data(), 1, out.size(), file) != out.size()) result = kEFail;
    }
  }
  std::fclose(file);
  return result;
}

// Written beside the target and renamed over it, so a failed export keeps an old file.
int32_t WriteFieldFile(const char* path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = std::string(path) + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return kEFail;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. The
  // file is closed even when the write has already failed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return kEFail;
  }
  return kSOk;
}

}  // namespace

// ---- field files ----

bool ReadDarkBitmap(std::span<const uint8_t> bytes, int32_t width, int32_t height, Field& out) {
  // The size test covers the 54 bytes read at fixed offsets below; everything after that is
  // checked against sizes taken from the header.
  if (bytes.size() < kBitmapFileHeaderBytes + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M')
    return false;
  const uint32_t pixel_offset = FieldLoadU32(bytes.data() + 10);
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes.data() + kBitmapFileHeaderBytes, sizeof h);
  if (h.biBitCount != 24 || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  // The smallest 32-bit integer has no positive counterpart, so negating it below would overflow.
  if (h.biHeight == std::numeric_limits<int32_t>::min()) return false;
  const bool top_down = h.biHeight < 0;
  const int32_t rows = top_down ? -h.biHeight : h.biHeight;
  if (!FieldSizeAllowed(h.biWidth, rows, width, height)) return false;
  const dib_layout::Layout layout = dib_layout::LayoutOf(h.biSize, h.biWidth, rows, 24);
  if (!layout.valid || pixel_offset < kBitmapFileHeaderBytes + h.biSize) return false;
  // The offset is compared first because the subtraction is unsigned and would wrap to a huge
  // number if the offset lay past the end.
  if (pixel_offset > bytes.size() || bytes.size() - pixel_offset < layout.pixelBytes) return false;

  Field f{.width = h.biWidth, .height = rows, .channels = 3, .values = {}};
  f.values.resize(size_t(f.width) * size_t(rows) * 3);
  for (int32_t y = 0; y < rows; ++y) {
    // A positive height means the last picture row is stored first, so picture row 0 comes from
    // stored row rows - 1.
    const uint8_t* row = bytes.data() + pixel_offset + size_t(top_down ? y : rows - 1 - y) * layout.stride;
    float* dst = &f.values[size_t(y) * size_t(f.width) * 3];
    for (size_t i = 0; i < size_t(f.width) * 3; ++i) dst[i] = float(row[i]);
  }
  // Assigned only once everything has passed, so a refused file leaves the caller's field as it
  // was.
  out = std::move(f);
  return true;
}

std::vector<uint8_t> WriteDarkBitmap(const Field& field) {
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(field.width, field.height, 24);
  const size_t stride = size_t(dib_layout::Stride(field.width, 24));
  const size_t offset = kBitmapFileHeaderBytes + sizeof h;
  std::vector<uint8_t> out;
  out.reserve(offset + stride * size_t(field.height));
  out.push_back('B');
  out.push_back('M');
  FieldAppendU32(out, uint32_t(offset + stride * size_t(field.height)));
  FieldAppendU32(out, 0);
  FieldAppendU32(out, uint32_t(offset));
  const uint8_t* hp = reinterpret_cast<const uint8_t*>(&h);
  out.insert(out.end(), hp, hp + sizeof h);
  // Filling with zeros also sets the padding that rounds each row up to four bytes: a width of 5
  // has 15 bytes of samples and a stride of 16.
  out.resize(offset + stride * size_t(field.height), 0);
  for (int32_t y = 0; y < field.height; ++y) {
    uint8_t* row = out.data() + offset + size_t(field.height - 1 - y) * stride;
    for (int32_t x = 0; x < field.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t p = size_t(y) * size_t(field.width) + size_t(x);
        const float v = field.channels == 3 ? field.values[p * 3 + size_t(c)] : field.values[p];
        // Averages are rounded to whole levels, so a dark value of 2.4 is exported as 2 and an
        // import does not bring back the fraction. A one-channel field writes its value to all
        // three samples.
        row[size_t(x) * 3 + size_t(c)] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
  return out;
}

bool ReadFlatFile(std::span<const uint8_t> bytes, int32_t width, int32_t height, Field& out) {
  if (bytes.size() < kFlatHeaderBytes + 4 || std::memcmp(bytes.data(), kFlatSignature, 8) != 0) return false;
  const uint32_t w = FieldLoadU32(bytes.data() + 8), h = FieldLoadU32(bytes.data() + 12), channels = FieldLoadU32(bytes.data() + 16);
  if (!FieldSizeAllowed(w, h, width, height) || (channels != 1 && channels != 3)) return false;
  const uint64_t samples = uint64_t(w) * h * channels;
  // The length must match exactly. A 2 by 2 field of one channel takes 20 + 16 + 4 = 40 bytes. The
  // size was bounded just before, so the product cannot overflow.
  if (bytes.size() != kFlatHeaderBytes + samples * 4 + 4) return false;
  const size_t body = bytes.size() - 4;
  if (uint32_t(crc32(0, bytes.data(), uInt(body))) != FieldLoadU32(bytes.data() + body)) return false;

  Field f{.width = int32_t(w), .height = int32_t(h), .channels = int32_t(channels), .values = {}};
  f.values.resize(size_t(samples));
  std::memcpy(f.values.data(), bytes.data() + kFlatHeaderBytes, size_t(samples) * 4);
  for (const float g : f.values) {
    if (!(g >= 0.0f && g <= kFieldMaxGain)) return false;  // NaN fails too
  }
  out = std::move(f);
  return true;
}

std::vector<uint8_t> WriteFlatFile(const Field& field) {
  std::vector<uint8_t> out(kFlatSignature, kFlatSignature + 8);
  FieldAppendU32(out, uint32_t(field.width));
  FieldAppendU32(out, uint32_t(field.height));
  FieldAppendU32(out, uint32_t(field.channels));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(field.values.data());
  out.insert(out.end(), p, p + field.values.size() * 4);
  // The checksum is computed before its own four bytes are appended, so it covers the signature,
  // sizes and gains, just as ReadFlatFile checks it.
  FieldAppendU32(out, uint32_t(crc32(0, out.data(), uInt(out.size()))));
  return out;
}

uint64_t LongestFieldFile(FieldKind kind, int32_t width, int32_t height) {
  const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  // Assumes three channels, the larger of the two counts, because the file is not open yet;
  // ReadFlatFile then checks the exact length.
  if (kind == FieldKind::kFlat) return kFlatHeaderBytes + pixels * 3 * 4 + 4;
  // Any header size a reader accepts, the rows, and slack for padding some writers add.
  return kBitmapFileHeaderBytes + dib_layout::kMaxHeaderSize + dib_layout::Stride(width, 24) * uint64_t(height) + 4096;
}

// ---- the stage ----

int32_t FieldCorrection::Once(FieldKind kind, int32_t frames) {
  if (frames < 1 || frames > 99) return kEInvalidArg;
  std::lock_guard lock(mu_);
  Request& r = requests_[size_t(kind)];
  r.frames = uint32_t(frames);
  // Apply compares this serial with the last one it took, so a repeated request with the same
  // number of frames still starts a new capture. Nothing is collected until the next frame
  // arrives.
  ++r.serial;
  return kSOk;
}

int32_t FieldCorrection::Enable(FieldKind kind, bool on) {
  // Switching on needs a field to be present, but not one that fits the current frames: Matching
  // passes over a field of another size, and the frames go through without it. Switching off
  // always succeeds.
  if (on && Get(kind) == nullptr) return kEFail;
  enabled_[size_t(kind)].store(on);
  return kSOk;
}

FieldPtr FieldCorrection::Get(FieldKind kind) const {
  std::lock_guard lock(mu_);
  return fields_[size_t(kind)];
}

void FieldCorrection::Put(FieldKind kind, FieldPtr field) {
  std::lock_guard lock(mu_);
  // The swap leaves the old field in the parameter, so if this was its last owner, its memory is
  // released after the lock, not under it.
  fields_[size_t(kind)].swap(field);
}

void FieldCorrection::LastSize(int32_t& width, int32_t& height) const {
  width = last_width_.load();
  height = last_height_.load();
}

FieldPtr FieldCorrection::Matching(FieldKind kind, const FieldPtr& field, const SourceFrame& frame, int32_t channels) {
  if (field == nullptr || field->width != frame.width || field->height != frame.height) return nullptr;
  if (field->channels == channels) return field;
  Adapted& a = adapted_[size_t(kind)];
  // Converting a field for every frame would be costly, so the result is kept until the field or
  // the channel count changes. Holding the original in from also keeps its address from being
  // reused by a new field, which would make the comparison match wrongly.
  if (a.from != field || a.to->channels != channels) {
    a.from = field;
    a.to = std::make_shared<const Field>(FieldRechannelled(*field, channels));
  }
  return a.to;
}

void FieldCorrection::Abandon(FieldKind kind) {
  Capture& c = captures_[size_t(kind)];
  // Does nothing when no capture runs, so a stream of compressed frames reports the end of a
  // capture once and not at every frame.
  if (c.needed == 0) return;
  c = Capture{};
  progress_(kind, 0, 0);
}

void FieldCorrection::Collect(FieldKind kind, const SourceFrame& frame, const Field* dark) {
  const FieldSampleLayout l = FieldLayoutOf(frame);
  Capture& c = captures_[size_t(kind)];
  // The first frame fixes the size and channel count that the later ones must share, since sums
  // are added up by position.
  if (c.done == 0) {
    c.width = frame.width;
    c.height = frame.height;
    c.channels = l.channels;
    c.sums.assign(size_t(frame.width) * size_t(frame.height) * size_t(l.channels), 0.0);
  } else if (c.width != frame.width || c.height != frame.height || c.channels != l.channels) {
    Abandon(kind);  // the format changed under the capture
    return;
  }
  // Fields are kept on the 8-bit scale at any depth: 65535 / 257 = 255. A field taken from 16-bit
  // frames therefore also serves 8-bit ones.
  const float scale = l.bytes == 2 ? 257.0f : 1.0f;
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.data.data() + FieldRowOffset(frame, l, y);
    double* sums = &c.sums[size_t(y) * l.row_samples];
    const float* d = dark != nullptr ? &dark->values[size_t(y) * l.row_samples] : nullptr;
    for (size_t i = 0; i < l.row_samples; ++i) {
      float v = FieldSampleAt(row, l, i) / scale;
      // A flat capture has the dark field removed first, so that the offset does not distort the
      // gains. Noise below the dark level is held at 0.
      if (d != nullptr) v = std::max(0.0f, v - d[i]);
      sums[i] += v;
    }
  }
  ++c.done;
  progress_(kind, c.done, c.needed);
  if (c.done >= c.needed) Finish(kind);
}

void FieldCorrection::Finish(FieldKind kind) {
  Capture& c = captures_[size_t(kind)];
  auto field = std::make_shared<Field>();
  field->width = c.width;
  field->height = c.height;
  field->channels = c.channels;
  field->values.resize(c.sums.size());
  for (size_t i = 0; i < c.sums.size(); ++i) field->values[i] = float(c.sums[i] / double(c.done));
  if (kind == FieldKind::kFlat) {
    // Gain mean / flat per channel, so the picture's level and colour balance stay.
    const size_t channels = size_t(c.channels);
    for (size_t ch = 0; ch < channels; ++ch) {
      double total = 0;
      for (size_t i = ch; i < field->values.size(); i += channels) total += field->values[i];
      // The mean of one channel over all pixels, dead ones included. Flat values of 100 and 200
      // have a mean of 150 and get gains of 1.5 and 0.75, which bring both to 150.
      const double mean = total / double(field->values.size() / channels);
      for (size_t i = ch; i < field->values.size(); i += channels) {
        const double flat = field->values[i];
        // The first test also avoids dividing by zero. The cap acts on very dark values that still
        // pass it: a mean of 200 over a flat value of 0.1 would give 2000 and is held at 1024.
        field->values[i] = flat < kDeadFlat ? 1.0f : float(std::min(mean / flat, double(kFieldMaxGain)));
      }
    }
  }
  // The field is published before it is switched on; the other way round, a previous field could
  // be applied in between. Progress is reported last, so a receiver told of the end finds the new
  // field in place.
  Put(kind, std::move(field));
  enabled_[size_t(kind)].store(true);
  c = Capture{};
  progress_(kind, 0, 0);
}

void FieldCorrection::Apply(SourceFrame& frame) {
  last_width_.store(frame.width);
  last_height_.store(frame.height);
  FieldPtr fields[2];
  {
    std::lock_guard lock(mu_);
    for (size_t k = 0; k < 2; ++k) {
      fields[k] = fields_[k];
      // A new request discards a capture that is still running and starts again from zero frames.
      // Index 0 is the dark field and 1 the flat one, as in the other arrays.
      if (requests_[k].serial != taken_serial_[k]) {
        taken_serial_[k] = requests_[k].serial;
        captures_[k] = Capture{};
        captures_[k].needed = requests_[k].frames;
      }
    }
  }
  const FieldSampleLayout l = FieldLayoutOf(frame);
  if (!l.valid) {
    // A compressed frame cannot be collected; a malformed one is dropped by the converter.
    if (frame.form == PixelForm::kMjpeg) {
      Abandon(FieldKind::kDark);
      Abandon(FieldKind::kFlat);
    }
    // A malformed frame leaves running captures as they are, so they carry on with the next usable
    // frame.
    return;
  }
  // Looked up before the captures because the flat one needs it. A flat capture is therefore
  // cleared of the dark field only while that is enabled and matches the frame.
  const FieldPtr dark =
      enabled_[0].load() ? Matching(FieldKind::kDark, fields[0], frame, l.channels) : nullptr;
  // Both captures read the frame before the loop below changes it, so they see uncorrected
  // samples. A field finished by this frame is first applied to the next one, since the pointers
  // were copied above.
  if (captures_[0].needed > 0) Collect(FieldKind::kDark, frame, nullptr);
  if (captures_[1].needed > 0) Collect(FieldKind::kFlat, frame, dark.get());
  const FieldPtr flat =
      enabled_[1].load() ? Matching(FieldKind::kFlat, fields[1], frame, l.channels) : nullptr;
  if (dark == nullptr && flat == nullptr) return;

  const float scale = l.bytes == 2 ? 257.0f : 1.0f;
  const float top = l.bytes == 2 ? 65535.0f : 255.0f;
  for (int32_t y = 0; y < frame.height; ++y) {
    uint8_t* row = frame.data.data() + FieldRowOffset(frame, l, y);
    const size_t first = size_t(y) * l.row_samples;
    const float* d = dark != nullptr ? &dark->values[first] : nullptr;
    const float* g = flat != nullptr ? &flat->values[first] : nullptr;
    for (size_t i = 0; i < l.row_samples; ++i) {
      float v = FieldSampleAt(row, l, i);
      // The dark value is brought from the 8-bit scale to the sample's own; a gain is a ratio and
      // needs no scaling. With a sample of 120, a dark value of 20 and a gain of 1.5, the result
      // is 150.
      if (d != nullptr) v = std::max(0.0f, v - d[i] * scale);
      if (g != nullptr) v *= g[i];
      // Clamping comes before the rounding half is added, so the largest result is 255.5 or
      // 65535.5, which truncates to the top value instead of running past it.
      const uint32_t out = uint32_t(std::clamp(v, 0.0f, top) + 0.5f);
      uint8_t* p = row + i * l.step;
      p[0] = uint8_t(out);
      if (l.bytes == 2) p[1] = uint8_t(out >> 8);
    }
  }
}

}  // namespace vgrab

// ---- the engine's functions ----

using vgrab::FieldCorrection;
using vgrab::FieldKind;

namespace {

std::shared_ptr<FieldCorrection> FieldStageOf(HVgrab h, bool make) {
  // A stage of another type counts as no field stage: queries answer 0, and with make set it is
  // replaced by a new one.
  auto stage = std::dynamic_pointer_cast<FieldCorrection>(h->Stage());
  if (stage == nullptr && make) {
    // The callback keeps h without owning it, so the stage must not report progress after the
    // handle is gone.
    stage = std::make_shared<FieldCorrection>([h](FieldKind kind, uint32_t done, uint32_t needed) {
      h->PostToFrame(kind == FieldKind::kDark ? vgrab::Message::kDarkField : vgrab::Message::kFlatField, done,
                     needed);
    });
    h->SetStage(stage);
  }
  return stage;
}

int FieldIs(HVgrab h, FieldKind kind) {
  if (h == nullptr) return 0;
  const auto stage = FieldStageOf(h, false);
  return stage != nullptr && stage->Enabled(kind) ? 1 : 0;
}

int FieldHas(HVgrab h, FieldKind kind) {
  if (h == nullptr) return 0;
  const auto stage = FieldStageOf(h, false);
  return stage != nullptr && stage->Get(kind) != nullptr ? 1 : 0;
}

template <class Call>
int32_t OnFieldStage(HVgrab h, Call call) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  try {
    // The temporary shared pointer lives until the call has returned, so the stage survives even
    // if the handle drops it meanwhile. Exceptions, such as a failed allocation for a large field,
    // become an error code here and do not leave the C-style functions.
    return call(*FieldStageOf(h, true));
  } catch (const std::exception&) {
    return vgrab::kEFail;
  }
}

int32_t FieldImport(HVgrab h, FieldKind kind, const char* path) {
  if (path == nullptr) return vgrab::kEInvalidArg;
  return OnFieldStage(h, [&](FieldCorrection& stage) -> int32_t {
    int32_t width = 0, height = 0;
    stage.LastSize(width, height);
    // Before any frame has passed through the stage, the size the source announces is used
    // instead.
    if (width <= 0 || height <= 0) {
      const vgrab::VideoSize video = h->source().Video();
      width = video.width;
      height = video.height;
    }
    if (width <= 0 || height <= 0) return vgrab::kEFail;  // no frame size to check the file against
    std::vector<uint8_t> bytes;
    const int32_t read = vgrab::ReadFieldFile(path, vgrab::LongestFieldFile(kind, width, height), bytes);
    if (read != vgrab::kSOk) return read;
    vgrab::Field field;
    const bool ok = kind == FieldKind::kDark ? vgrab::ReadDarkBitmap(bytes, width, height, field)
                                             : vgrab::ReadFlatFile(bytes, width, height, field);
    if (!ok) return vgrab::kEInvalidArg;
    // Importing replaces the field but does not switch the correction on; that takes a separate
    // enable call.
    stage.Put(kind, std::make_shared<const vgrab::Field>(std::move(field)));
    return vgrab::kSOk;
  });
}

int32_t FieldExport(HVgrab h, FieldKind kind, const char* path) {
  if (path == nullptr) return vgrab::kEInvalidArg;
  return OnFieldStage(h, [&](FieldCorrection& stage) -> int32_t {
    // Holding the pointer keeps this field whole while it is written, even if a capture or import
    // replaces it in the stage.
    const vgrab::FieldPtr field = stage.Get(kind);
    if (field == nullptr) return vgrab::kEFail;
    return vgrab::WriteFieldFile(path, kind == FieldKind::kDark ? vgrab::WriteDarkBitmap(*field)
                                                         : vgrab::WriteFlatFile(*field));
  });
}

}  // namespace

int vgrab_is_dfc(HVgrab h) { return FieldIs(h, FieldKind::kDark); }
int vgrab_has_dfc(HVgrab h) { return FieldHas(h, FieldKind::kDark); }
int32_t vgrab_dfc_enable(HVgrab h, int on) {
  return OnFieldStage(h, [&](FieldCorrection& s) { return s.Enable(FieldKind::kDark, on != 0); });
}
// Returns as soon as the request is noted. Progress then arrives as dark field messages carrying
// frames done and needed, ending with 0 and 0.
int32_t vgrab_dfc_once(HVgrab h, int32_t frames) {
  return OnFieldStage(h, [&](FieldCorrection& s) { return s.Once(FieldKind::kDark, frames); });
}
int32_t vgrab_dfc_import(HVgrab h, const char* path) { return FieldImport(h, FieldKind::kDark, path); }
int32_t vgrab_dfc_export(HVgrab h, const char* path) { return FieldExport(h, FieldKind::kDark, path); }

int vgrab_is_ffc(HVgrab h) { return FieldIs(h, FieldKind::kFlat); }
int vgrab_has_ffc(HVgrab h) { return FieldHas(h, FieldKind::kFlat); }
int32_t vgrab_ffc_enable(HVgrab h, int on) {
  return OnFieldStage(h, [&](FieldCorrection& s) { return s.Enable(FieldKind::kFlat, on != 0); });
}
// To have the dark level taken out of the gains, the dark correction must already be enabled while
// these frames are collected.
int32_t vgrab_ffc_once(HVgrab h, int32_t frames) {
  return OnFieldStage(h, [&](FieldCorrection& s) { return s.Once(FieldKind::kFlat, frames); });
}
int32_t vgrab_ffc_import(HVgrab h, const char* path) { return FieldImport(h, FieldKind::kFlat, path); }
int32_t vgrab_ffc_export(HVgrab h, const char* path) { return FieldExport(h, FieldKind::kFlat, path); }
