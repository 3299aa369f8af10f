// The per-frame steps of the pipeline base: the byte count of a raw transfer, the
// frame record before a read, the defect table of a resolution (with its copy shifted
// by the camera-side processor's origin), the output size and the still grab.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/isp_level_range.h"
#include "kernels/frame_helpers.h"
#include "pipeline/pl_builders.h"
#include "win/event.h"

namespace ostrel {

// Takes a camera frame from the read to the processed image. PlbPrepareFrameInfo records both
// regions and the pixel format, and the byte counts, defect repair and exposure step then follow
// the use_effective flag it sets. PlbPrepareFrame repairs the raw data in place before exposure is
// judged; PlbDoPipeLine8 and PlbDoPipeLine16 hand raw data to the matching driver of m_frame_road.
// PlbGrabFrame runs its own read, repair and conversion for stills. A region counts as active
// unless it is all zero or spans at least the full width and height.
bool RegionActive(const RoiRect& r, uint32_t width, uint32_t height) {
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return false;
  return !(int64_t(r.right) - r.left >= int64_t(width) && int64_t(r.bottom) - r.top >= int64_t(height));
}

namespace {

// Counts the pixels of the effective rectangle when it is in use, otherwise those of the size
// passed in. An inverted rectangle counts as 0 pixels, and the product is taken in 64 bits so that
// large frames do not overflow.
uint64_t FramePixels(const PlbFrame& frame, uint32_t width, uint32_t height) {
  const RoiRect& e = frame.effective;
  return frame.use_effective != 0 ? uint64_t(std::max(0, e.right - e.left)) * uint64_t(std::max(0, e.bottom - e.top))
                                  : uint64_t(width) * height;
}

}  // namespace

uint64_t PlBase::CalcFrameBytes(const PlbFrame& frame, uint32_t width, uint32_t height) const {
  return FrameBytesOf(frame.pixel_format, FramePixels(frame, width, height), frame.trailer_length);
}

// Same pixel count as CalcFrameBytes, but with the padding a read needs: 20 packed 12-bit pixels
// are 30 bytes of image and 32 of transfer, each plus the trailer.
uint64_t PlBase::CalcTransferBytes(const PlbFrame& frame, uint32_t width, uint32_t height) const {
  return PaddedFrameBytesOf(frame.pixel_format, FramePixels(frame, width, height), frame.trailer_length);
}

void PlBase::PlbPrepareFrameInfo(PlbFrame& frame) {
  // The sensor keeps the aligned rectangle it delivers; the region asked for is ours
  // (zero when none was asked for, or the transport set the sensor's directly).
  RoiRect effective{}, requested{};
  {
    // One hold of the lock covers both reads, so a writer that takes the same lock cannot change
    // one rectangle between them.
    const std::lock_guard lock(m_roi_lock);
    if (m_sensor != nullptr) effective = m_sensor->Roi();
    requested = m_roi_requested;
  }
  frame.region = requested == RoiRect{} ? effective : requested;
  frame.effective = effective;
  // The exchange tests and clears the flag in one step, and comes last so that a camera on another
  // transport keeps its flag set. Clearing before the write means a change that arrives meanwhile
  // raises the flag again and is written for the next frame.
  if (m_sensor != nullptr && IsUsbCamera() && m_sensor->m_roi_changed.exchange(0) != 0) {
    m_sensor->bWriteRoi(effective);
  }
  const uint32_t w = BinnedWidth(), h = BinnedHeight();
  frame.region_active = RegionActive(frame.region, w, h) ? 1 : 0;
  // Both rectangles must be smaller than the binned frame. On 64 x 48, a request of {6, 2, 42, 30}
  // delivered as {4, 0, 40, 28} sets the flag; a request for the full frame leaves it 0.
  frame.use_effective = frame.region_active != 0 && RegionActive(frame.effective, w, h) ? 1 : 0;
  frame.pixel_format = m_pixel_format;
  // Clears what an earlier read left in the record, so stale flags cannot mark old values as
  // valid.
  frame.info = {};
}

// Repairs frame.data in place. Nothing happens when no pipeline serves the format, no repair step
// is installed or the resolution has no table slot.
void PlBase::PlbCorrectDefects(PlbFrame& frame) {
  const PipelineRef p = PipelineFor(frame.pixel_format);
  if (p == nullptr || !m_frame_road.correct_defects) return;
  const bool shifted = m_config != nullptr && m_config->raw;
  const CameraDefectList* list = PlbDefectsFor(m_resolution, shifted);
  if (list == nullptr) return;
  // The size is that of the whole resolution, not of the region; the region goes to the repair
  // step separately, as a null pointer when unused. The mask keeps the index within 0 to 15.
  const uint32_t w = m_model->info.res[m_resolution & 15].width;
  const uint32_t h = m_model->info.res[m_resolution & 15].height;
  m_frame_road.correct_defects(p, *list, w, h, frame.data, frame.use_effective != 0 ? &frame.effective : nullptr);
}

void PlBase::PlbPrepareFrame(PlbFrame& frame) {
  if (frame.pixel_format != RAW12PACK) PlbCorrectDefects(frame);
  // In trigger mode the exposure stays as it is unless m_ae_in_trigger allows the step; the
  // defects have already been repaired by then.
  if (m_sensor != nullptr && m_sensor->m_trigger_mode.load() != 0 && m_ae_in_trigger == 0) return;
  RoiRect rect{};
  const RoiRect* ae_rect = nullptr;
  if (frame.use_effective != 0) {
    rect = frame.effective;
    ae_rect = &rect;
  }
  const PipelineRef p = PipelineFor(frame.pixel_format);
  if (p != nullptr && m_frame_road.auto_exposure) m_frame_road.auto_exposure(p, frame.data, ae_rect, frame.info);
}

// With kFlagBinSkip each resolution above 0 has two tables, the binned one first: resolution 2
// uses index 3 when binning and 4 when skipping. Resolution 0 has a single table at index 0.
uint32_t PlBase::DefectTableIndex(uint8_t resolution) const {
  if (!HasFlag(kFlagBinSkip) || resolution == 0) return resolution;
  return m_skip != 0 ? 2u * resolution : 2u * resolution - 1;
}

// Returns a pointer into this object's own tables, or null when the index is past the last slot.
// The shifted copy is built on first need and then reused; wherever it cannot or need not be
// built, the unshifted table is the answer.
const CameraDefectList* PlBase::PlbDefectsFor(uint8_t resolution, bool shifted) {
  const uint32_t index = DefectTableIndex(resolution);
  if (index >= kDefectTableSlots) return nullptr;
  const CameraDefectList& table = m_defects[index];
  if (!shifted || m_isp_origin == 0 || m_sensor == nullptr) return &table;
  CameraDefectList& copy = m_defects_shifted[index];
  {
    // The grab and a still capture may ask first at the same time; once built, the copy
    // stays as it is until the tables are cleared, which happens only while stopped.
    const std::lock_guard lock(m_defect_shift_lock);
    if (copy.Entries != nullptr || table.Count <= 0) return copy.Count > 0 ? &copy : &table;
  }
  // Read outside the lock: it asks the device.
  const IspStateList state = m_sensor->GetIspState();
  const uint16_t n = state.count;
  // The camera reports its origin as signed 16-bit offsets: (-1, -1) moves every
  // defect up and left by one pixel.
  const auto offset = [&state](size_t k) { return int32_t(int16_t(state.values[k])); };
  // The number of values tells how they are laid out: one pair for everything, one pair per defect
  // table, or one pair per preview resolution. With a pair per table, index 3 reads values 6 and
  // 7. The bounds tests keep the reads inside the array, and any other count leaves the offset at
  // zero.
  int32_t ox = 0, oy = 0;
  if (n == 2) {
    ox = offset(0);
    oy = offset(1);
  } else if (n == 2 * m_model->defectnum && 2 * index + 1 < state.values.size()) {
    ox = offset(2 * index);
    oy = offset(2 * index + 1);
  } else if (n == 2 * m_model->info.preview && 2u * resolution + 1 < state.values.size()) {
    ox = offset(2u * resolution);
    oy = offset(2u * resolution + 1);
  }
  // No copy is stored for a zero origin, so the next shifted request asks the sensor again.
  if (ox == 0 && oy == 0) return &table;
  const int32_t w = int32_t(m_model->info.res[resolution & 15].width);
  const int32_t h = int32_t(m_model->info.res[resolution & 15].height);
  const std::lock_guard lock(m_defect_shift_lock);
  // Checked a second time because the lock was released while the device was asked; another thread
  // may have built the copy meanwhile, and replacing it would pull the entries from under its
  // users.
  if (copy.Entries != nullptr) return copy.Count > 0 ? &copy : &table;
  auto* entries = static_cast<DefectEntry*>(std::calloc(size_t(table.Count), sizeof(DefectEntry)));
  if (entries == nullptr) return &table;
  for (int32_t k = 0; k < table.Count; ++k) {
    entries[k] = table.Entries[k];
    // The sum is formed in 32 bits and clamped before narrowing: on a width of 64, x = 62 with an
    // offset of 5 gives 67 and is held at 63. The inner max keeps the upper bound from falling
    // below 0, which std::clamp requires.
    entries[k].x = int16_t(std::clamp(table.Entries[k].x + ox, 0, std::max(0, w - 1)));
    entries[k].y = int16_t(std::clamp(table.Entries[k].y + oy, 0, std::max(0, h - 1)));
  }
  copy.ResIndex = table.ResIndex;
  copy.Res = table.Res;
  copy.Still = 1;
  copy.Count = table.Count;
  // A non-null Entries is what marks the copy as built for both checks above, so it is set only
  // once the entries are filled.
  copy.Entries = entries;
  return &copy;
}

// Gives the size after the region and then the digital binning. An all-zero sensor rectangle means
// no region, and the binned sensor size is used instead.
void PlBase::PlbGetFinalSize(uint32_t& width, uint32_t& height) const {
  const RoiRect r = m_sensor != nullptr ? m_sensor->Roi() : RoiRect{};
  if (r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0) {
    width = uint32_t(std::max(0, r.right - r.left));
    height = uint32_t(std::max(0, r.bottom - r.top));
  } else {
    width = BinnedWidth();
    height = BinnedHeight();
  }
  // The top bit of m_binning is not part of the factor, so 0x83 divides by 3. Factors 0 and 1
  // leave the size alone, which also avoids a division by zero.
  const uint8_t factor = m_binning & 0x7F;
  if (factor > 1) {
    // Clearing the lowest bit rounds down to an even size: 100 / 3 is 33 and becomes 32.
    width = (width / factor) & ~1u;
    height = (height / factor) & ~1u;
  }
}

PlbFrameInfo PlbFrameInfoOf(const FrameInfo& f) {
  PlbFrameInfo i;
  i.width = f.width;
  i.height = f.height;
  i.flag = f.flag;
  i.seq = f.seq;
  i.timestamp = f.timestamp;
  i.focus_value = f.fv;
  i.luminance = f.lum;
  i.gps = {f.utcstart, f.utcend, f.longitude, f.latitude, f.altitude, f.satellites};
  i.expo_time = f.valueB;
  i.expo_gain = f.valueC;
  i.brightness[0] = f.brightness[0];
  i.brightness[1] = f.brightness[1];
  i.value_a = f.valueA;
  i.value_d = f.valueD;
  i.value_e = f.valueE;
  // valueG is widened before the shift, since shifting a 32-bit value by 32 is undefined. G = 1
  // with F = 0 gives 4294967296.
  i.mean = int64_t(uint64_t(f.valueG) << 32 | f.valueF);
  return i;
}

// The inverse of PlbFrameInfoOf: a field added to one must be added to the other, or a round trip
// loses it.
void CopyIntoFrameInfo(const PlbFrameInfo& i, FrameInfo& f) {
  f.width = i.width;
  f.height = i.height;
  f.flag = i.flag;
  f.seq = i.seq;
  f.timestamp = i.timestamp;
  f.fv = i.focus_value;
  f.lum = i.luminance;
  f.utcstart = i.gps.utc_start;
  f.utcend = i.gps.utc_end;
  f.longitude = i.gps.longitude;
  f.latitude = i.gps.latitude;
  f.altitude = i.gps.altitude;
  f.satellites = i.gps.satellites;
  f.valueB = i.expo_time;
  f.valueC = i.expo_gain;
  f.brightness[0] = i.brightness[0];
  f.brightness[1] = i.brightness[1];
  f.valueA = i.value_a;
  f.valueD = i.value_d;
  f.valueE = i.value_e;
  f.valueF = uint32_t(uint64_t(i.mean));
  f.valueG = uint32_t(uint64_t(i.mean) >> 32);
}

// A timestamp that cannot be turned into a date is printed as its plain decimal number. The
// returned string is a copy, so the local buffer may go out of scope.
std::string FormatUtc(uint64_t nanoseconds) {
  DateTimeParts t{};
  char text[64];
  if (TimestampToDateTime(nanoseconds, t)) {
    std::snprintf(text, sizeof text, "%04hu%02hu%02huT%02hu:%02hu:%02hu.%03hu.%03hu.%03hu", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond, t.microsecond, t.nanosecond);
  } else {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(nanoseconds));
  }
  return text;
}

namespace {

// Only the first matching kind is traced: a frame with both GPS and focus data shows the GPS line
// alone. A frame with none of these flags gets just the arrow, without its sequence number.
void TraceGrabbed(const PlbFrameInfo& info) {
  const auto ts = static_cast<unsigned long long>(info.timestamp);
  if ((info.flag & kFrameInfoGps) != 0) {
    const GpsPosition& g = info.gps;
    // The strings from FormatUtc are temporaries that live until the end of this call, so their
    // c_str pointers stay valid while the line is formatted. Positions are stored in millionths of
    // a degree and altitude in thousandths.
    TraceLog("%s: -->, seq = %u, ts = %llu, utcstart = %s, utcend = %s, longitude = %.6f, latitude = %.6f, "
             "altitude = %.3f, satellite = %hu",
             "GrabFrame", info.seq, ts, FormatUtc(g.utc_start).c_str(), FormatUtc(g.utc_end).c_str(),
             g.longitude / 1e6, g.latitude / 1e6, g.altitude / 1e3, g.satellites);
  } else if ((info.flag & kFrameInfoFocus) != 0) {
    TraceLog("%s: -->, seq = %u, ts = %llu, fv = %llu, lum = %u", "GrabFrame", info.seq, ts,
             static_cast<unsigned long long>(info.focus_value), info.luminance);
  } else if ((info.flag & 0x3) != 0) {
    TraceLog("%s: -->, seq = %u, ts = %llu", "GrabFrame", info.seq, ts);
  } else {
    TraceLog("%s: -->", "GrabFrame");
  }
}

}  // namespace

// Wraps ReadFrame with traces and passes its result through unchanged. The frame information is
// traced only for a positive result; zero and negative results are traced as numbers.
int32_t PlBase::GrabFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  OSTREL_TRACE_VERBOSE("%s: <--", "GrabFrame");
  const int32_t r = ReadFrame(frame, width, height, stop);
  if (!LogVerbose()) return r;
  if (r > 0) {
    TraceGrabbed(frame.info);
  } else {
    TraceLog("%s: -->, %d", "GrabFrame", r);
  }
  return r;
}

// A capacity of 0 means the request names no limit, and the length check is skipped. A length over
// a named capacity returns -1 before the camera is touched.
int32_t PlBase::PlbUsbReadFrame(CUsb& usb, PlbFrame& frame, uint32_t frame_size, uint32_t timeout_ms,
                                win::Event* stop) {
  // Whatever length a driver asks for, never past the buffer the request names.
  if (frame.capacity != 0 && frame_size > frame.capacity) return -1;
  return UsbGrabFrame(usb, m_frame_read, frame.data, stop, frame_size, timeout_ms, 0, nullptr);
}

// Writes the image into out and its size into width and height. For an unsupported format it
// returns false with the size set but out untouched.
bool PlBase::PlbPrepareRgbInput(uint8_t format, const uint8_t* data, uint8_t* out, const RoiRect* region,
                                uint8_t factor, uint32_t& width, uint32_t& height) const {
  if (region != nullptr) {
    width = uint32_t(std::max(0, region->right - region->left));
    height = uint32_t(std::max(0, region->bottom - region->top));
  } else {
    width = BinnedWidth();
    height = BinnedHeight();
  }
  if (factor > 1) {
    width = (width / factor) & ~1u;
    height = (height / factor) & ~1u;
  }
  // The pipeline reads the image in its byte order (blue first unless set otherwise).
  const ColourOrder order = m_bgr != 0 ? ColourOrder::kBlueFirst : ColourOrder::kRedFirst;
  if (format == VUYY) {
    ConvertYuv422A(data, out, width, height, order);
  } else if (format == UYVY) {
    ConvertYuv422B(data, out, width, height, order);
  } else if (format == RGB888) {
    const size_t row = size_t(width) * 3;
    // Each output row is padded to a multiple of 4 bytes while the input rows are packed tight: a
    // width of 62 takes 186 bytes in and 188 out. Out must therefore hold the padded size.
    const size_t padded = (row + 3) & ~size_t(3);
    if (row == padded) {
      std::memcpy(out, data, row * height);
    } else {
      for (uint32_t y = 0; y < height; ++y) std::memcpy(out + y * padded, data + y * row, row);
    }
  } else {
    return false;
  }
  return true;
}

namespace {

// Where the camera's measured levels go: the pipeline, the event sink and the saved range.
class LevelRangeInto final : public HwLevelRangeTarget {
 public:
  // Keeps references only, so it must not outlive the base or the pipeline; TakeHwLevelRange uses
  // it as a local for one call.
  LevelRangeInto(PlBase& base, Pipeline& p) : base_(base), p_(p) {}
  void SetPipelineLevels(const uint8_t* low, const uint8_t* high) override {
    PlSettingsWrite write(p_);
    std::copy(low, low + 4, p_.Settings.LevelRangeLow);
    std::copy(high, high + 4, p_.Settings.LevelRangeHigh);
  }
  void RebuildLut() override {
    PlBuild build(p_);
    PlRebuildLevels(p_, build);
  }
  void RaiseEvent(uint32_t code) override {
    if (base_.m_event_sink) base_.m_event_sink(code, 0, 0);
  }
  // The single measured pair is spread over all four entries before saving.
  void StoreLevelRange(uint8_t low, uint8_t high) override {
    const uint8_t lo[4] = {low, low, low, low}, hi[4] = {high, high, high, high};
    base_.SaveLevelRange(lo, hi);
  }

 private:
  PlBase& base_;
  Pipeline& p_;
};

}  // namespace

// The width, height and sample size tell where the pixels end and the trailer with the levels
// begins: a 4 x 2 frame of 2-byte samples has it at byte 16. data_bytes must therefore count the
// trailer as well.
void PlBase::TakeHwLevelRange(Pipeline& p, const uint8_t* data, size_t data_bytes, uint32_t sample_bytes,
                              const RoiRect* region) {
  if (!HasFlag(kFlagHwLevelRange)) return;
  const uint32_t w = region != nullptr ? uint32_t(std::max(0, region->right - region->left)) : BinnedWidth();
  const uint32_t h = region != nullptr ? uint32_t(std::max(0, region->bottom - region->top)) : BinnedHeight();
  LevelRangeInto target(*this, p);
  ApplyHwLevelRange(std::span<const uint8_t>(data, data_bytes), w, h, sample_bytes, Flags(), target);
}

void PlBase::PlbDoPipeLine8(uint8_t* data, uint8_t* out, const RoiRect* region, uint8_t factor, uint32_t flip,
                            const PlbFrameInfo& info, uint8_t format, size_t data_bytes) {
  const PipelineRef p = pipeline8();
  if (p == nullptr) return;
  if (Mono()) {
    // Levels are taken before the driver runs, so they already apply to the frame that carried
    // them.
    TakeHwLevelRange(*p, data, data_bytes, 1, region);
    if (m_frame_road.process_mono8) m_frame_road.process_mono8(p, data, out, region, factor, flip, info);
    return;
  }
  if (format != RGB888 && !IsYuvFormat(format)) {
    if (m_frame_road.process_raw8) m_frame_road.process_raw8(p, data, out, region, factor, flip, info);
    return;
  }
  uint32_t w = 0, h = 0;
  if (PlbPrepareRgbInput(format, data, out, region, factor, w, h) && m_frame_road.process_rgb8) {
    // The source is null because PlbPrepareRgbInput has already put the image into out, where the
    // driver finds it.
    m_frame_road.process_rgb8(p, nullptr, out, region, factor, flip, info);
  }
}

bool PlBase::PlbDoPipeLine16(uint16_t* data, uint8_t* out, uint16_t* out16, const RoiRect* region, uint8_t factor,
                             uint32_t flip, const PlbFrameInfo& info, uint8_t format, size_t data_bytes) {
  // Deep frames of a model of at most 8 bits have no pipeline to run on.
  const PipelineRef p = pipeline16();
  if (p == nullptr || PipelineFor(format).get() != p.get()) return false;
  if (Mono()) {
    TakeHwLevelRange(*p, reinterpret_cast<const uint8_t*>(data), data_bytes, 2, region);
    if (m_frame_road.process_mono16) m_frame_road.process_mono16(p, data, out, out16, region, factor, flip, info);
  } else if (m_frame_road.process_raw16) {
    m_frame_road.process_raw16(p, data, out, out16, region, factor, flip, info);
  }
  // True means a 16-bit pipeline serves the format, even when no driver is installed to fill the
  // output.
  return true;
}

PipelineRef PlBase::PipelineFor(uint8_t format) const {
  // The pipeline thread takes a reference once per step of a frame (a lock and a count,
  // next to a frame's work); a switch happens only while it is stopped, so the steps
  // of one frame meet the same pipeline.
  if (m_model->maxbitdepth > 8 && IsDeepFormat(format)) {
    if (PipelineRef p = pipeline16()) return p;
  }
  // A deep format never falls back to the 8-bit pipeline; without a 16-bit one the caller gets
  // null.
  if (!IsDeepFormat(format)) return pipeline8();
  return nullptr;
}

// Retries the read until it yields a frame, fails or is stopped. The result is 1 for a frame, 0
// for a stop and negative for a failure; pixel format and information are filled in only with a 1.
PlbStillResult PlBase::PlbGrabFrame(void* image, uint8_t* raw_out, uint32_t bits, win::Event* stop,
                                     uint8_t still_resolution) {
  PlbStillResult out;
  if (!m_raw_buffer) {
    // Rounds the frame size up to a multiple of 256, with 256 as the minimum: 3073 bytes become
    // 3328. The buffer is kept for later grabs.
    const size_t size = std::max<size_t>((size_t(m_model->framesize) + 255) / 256 * 256, 256);
    m_raw_buffer.reset(static_cast<uint8_t*>(::operator new[](size, std::align_val_t(256), std::nothrow)));
    if (!m_raw_buffer) return out;
    m_raw_buffer_size = size;
  }
  PlbFrame frame;
  frame.data = m_raw_buffer.get();
  frame.capacity = m_raw_buffer_size;
  frame.pixel_format = m_pixel_format;
  frame.still = 1;
  frame.info.flag = kFrameInfoStill;
  const uint32_t w = m_model->info.res[still_resolution & 15].width;
  const uint32_t h = m_model->info.res[still_resolution & 15].height;
  for (;;) {
    const int32_t r = GrabFrame(frame, w, h, stop);
    if (r < 0) {
      out.result = r;
      return out;
    }
    if (r > 0) break;
    // The stop event is polled without waiting, and only after an empty read, so a frame that has
    // arrived is still delivered. Without an event only the read's own result ends the loop.
    if (stop != nullptr && stop->Wait(0) == 0) {
      out.result = 0;
      return out;
    }
  }
  const PipelineRef p = PipelineFor(frame.pixel_format);
  if (p != nullptr && m_frame_road.correct_defects) {
    // The shifted table is used when the caller also wants the raw bytes.
    if (const CameraDefectList* list = PlbDefectsFor(still_resolution, raw_out != nullptr)) {
      m_frame_road.correct_defects(p, *list, w, h, frame.data, nullptr);
    }
  }
  // Never past the buffer, whatever the resolution table says.
  const size_t raw_bytes = std::min(size_t(w) * h * BytesOfFormat(frame.pixel_format), m_raw_buffer_size);
  // Copied after the repair, so the raw output holds the corrected pixels; it must have room for
  // raw_bytes.
  if (raw_out != nullptr) std::memcpy(raw_out, frame.data, raw_bytes);
  if (image != nullptr) {
    if (bits != 0) {
      // A failed conversion is a failed grab: the caller must not take the image.
      if (p == nullptr || !m_frame_road.convert_still || !m_frame_road.convert_still(p, frame.data, image, bits, w, h)) {
        out.result = -1;
        return out;
      }
    } else {
      std::memcpy(image, frame.data, raw_bytes);
    }
  }
  out.result = 1;
  out.pixel_format = frame.pixel_format;
  out.info = frame.info;
  return out;
}

}  // namespace ostrel
