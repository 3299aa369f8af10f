/*
 * Fills a capture record with what the metadata table has enabled: first the data common to all
 * sources, then exposure, gain, model and the like from the source the shot came from.
 * FillCaptureInfo is the entry and hands over by `kind` to the Ostrel, Varnix or engine routine.
 * These ask through the camera object or through callbacks that may be empty, and treat a negative
 * answer as none. Most fields without an answer keep what the record held before, so the caller
 * decides their starting values.
 */
#include "capture/capture_info_fill.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "imaging/coordinate_parse.h"
#include "ostrel.h"
#include "shell/camera_calls.h"
#include "vgrab/camera_control.h"
#include "win/hresult.h"

namespace kestrix {
namespace {

// Engine property numbers the record reads.
constexpr int32_t kFbsMono = 1;
// The unit in these names fixes the denominator used later: the Ms properties are recorded over
// 1000, the Us ones over 1000000.
constexpr int32_t kFbsExposureMs = 12;
constexpr int32_t kHisExposureMs = 17;
constexpr int32_t kHisSerial = 39;
constexpr int32_t kSamGain = 5;
constexpr int32_t kSamExposureUs = 6;
// Varnix parameters.
constexpr int32_t kVarnixExposureUs = 1;
constexpr int32_t kVarnixGain = 2;
constexpr int32_t kVarnixMono = 38;
// Camera option of the cooler's target, tenths of a degree.
constexpr uint32_t kOptionCoolerTarget = 15;

// The FrameInfo flag bits, each for its own field.
constexpr uint32_t kFrameExposure = 0x4;
constexpr uint32_t kFrameGain = 0x8;

// Looks up metadata fields by key. It borrows the table, which must outlive it; with a null table
// each key counts as missing, and so as off.
class Table {
 public:
  explicit Table(const MetadataFields* fields) : fields_(fields) {}
  const MetadataField* Find(std::string_view key) const {
    if (fields_ == nullptr) return nullptr;
    for (const MetadataField& f : *fields_) {
      if (f.key == key) return &f;
    }
    return nullptr;
  }
  bool On(std::string_view key) const {
    const MetadataField* f = Find(key);
    return f != nullptr && f->en;
  }
  // The text of an enabled item; empty when off or missing.
  std::string_view Text(std::string_view key) const {
    // An automatic field yields no text even when enabled. The result points into the field's own
    // string and is valid no longer than that.
    const MetadataField* f = Find(key);
    return f != nullptr && f->en && !f->automatic() ? std::string_view(f->value) : std::string_view();
  }

 private:
  const MetadataFields* fields_;
};

template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  CopyMetadataText(field, N, text);
}

template <size_t N>
void Degrees(char (&field)[N], int32_t tenths) {
  // Tenths become one decimal: -105 gives "-10.5".
  std::snprintf(field, N, "%.1f", double(tenths) / 10.0);
}

// True only when the callback is set and its result is not negative; an empty callback counts as
// no answer.
bool Calls(const std::function<int32_t(int32_t, int32_t*)>& query, int32_t id, int32_t* value) {
  return query && query(id, value) >= 0;
}

// A power of two of a second as a fraction.
void Log2Seconds(int32_t n, CaptureInfo& info) {
  // Shifting by 31 would overflow a signed 32-bit field, so the exposure stays as it was outside
  // this range. Within it, -3 gives 1/8 and 2 gives 4/1.
  if (n > 30 || n < -30) return;  // beyond what the fields hold
  if (n >= 0) {
    info.exposureNumerator = int32_t(1) << n;
    info.exposureDenominator = 1;
  } else {
    info.exposureNumerator = 1;
    info.exposureDenominator = int32_t(1) << -n;
  }
}

// Binning and pixel size of an Ostrel camera; false when the resolution index cannot
// be had (the routine ends there).
void OstrelGeometry(const CaptureInfoSource& s, const Table& t, CaptureInfo& info, bool still) {
  // Each pair counts only when both of its keys are enabled; with neither pair on, the camera is
  // not asked at all.
  const bool binning = t.On("xbinning") && t.On("ybinning");
  const bool pixels = t.On("xpixsz") && t.On("ypixsz");
  if (!binning && !pixels) return;
  CameraCalls& cam = *s.camera;
  uint32_t r = 0;
  if (still) {
    // A still uses the still size if the camera has still resolutions. Otherwise the live size
    // stands in, but only if the camera reports the capability below; without it neither pixel
    // size nor binning is filled.
    const uint32_t count = cam.get_StillResolutionNumber();
    if (count >= 1) {
      if (cam.get_eStillSize(&r) < 0) return;
    } else {
      int32_t isp = 0;
      if (cam.query_Capability("supportenisp", &isp) < 0 || isp == 0) return;
      if (cam.get_eSize(&r) < 0) return;
    }
  } else if (cam.get_eSize(&r) < 0) {
    return;
  }
  if (pixels) {
    float x = 0, y = 0;
    if (cam.get_PixelSize(r, &x, &y) >= 0) {
      info.pixelWidth = x;
      info.pixelHeight = y;
    }
  }
  if (!binning) return;
  // Index 0 needs no ratio query: the digital binning alone is the result.
  if (r == 0) {
    info.binning = s.digitalBin;
    return;
  }
  int32_t num = 1, den = 1;
  // Only a whole ratio is recorded: 2/1 with a digital binning of 2 gives 4, while 3/2 leaves the
  // field alone. Testing den > 0 first also keeps the remainder from dividing by zero.
  if (cam.get_ResolutionRatio(r, &num, &den) >= 0 && num > 0 && den > 0 && num % den == 0) {
    info.binning = num / den * s.digitalBin;
  }
}

void FillOstrel(const CaptureInfoSource& s, const Table& t, CaptureInfo& info, const FrameInfo* fi, bool still) {
  CameraCalls& cam = *s.camera;
  int32_t chrome = 0;
  // The model flag is enough by itself; the camera is asked only when it is not set.
  if ((s.modelFlags & kModelMonochrome) != 0 || (cam.get_Chrome(&chrome) >= 0 && chrome != 0)) info.monoFlag = 1;
  if (t.On("model")) CopyText(info.cameraModel, s.modelName);
  if (t.On("sn")) {
    char serial[32] = {};
    // The length is capped at the buffer size, so a serial that fills all 32 bytes is not read
    // past its end.
    if (cam.get_SerialNumber(serial) >= 0) CopyText(info.serialNumber, std::string_view(serial, strnlen(serial, 32)));
  }
  if (t.On("exptime")) {
    uint32_t us = 0;
    // The exposure delivered with the frame goes first, as it belongs to this very picture. The
    // camera's current value is the fallback, and both are in microseconds.
    if (fi != nullptr && (fi->flag & kFrameExposure) != 0) {
      info.exposureNumerator = int32_t(fi->valueB);
      info.exposureDenominator = 1000000;
    } else if (cam.get_RealExpoTime(&us) >= 0) {
      info.exposureNumerator = int32_t(us);
      info.exposureDenominator = 1000000;
    }
  }
  if (t.On("gain")) {
    uint16_t gain = 0;
    if (fi != nullptr && (fi->flag & kFrameGain) != 0) {
      info.gain = fi->valueC;
    } else if (cam.get_ExpoAGain(&gain) >= 0) {
      info.gain = gain;
    }
  }
  OstrelGeometry(s, t, info, still);
}

void FillVarnix(const CaptureInfoSource& s, const Table& t, CaptureInfo& info) {
  const VarnixQueries& v = s.varnix;
  if (t.On("model")) CopyText(info.cameraModel, v.model);
  if (t.On("sn")) CopyText(info.serialNumber, v.serial);
  int32_t value = 0;
  if (t.On("exptime") && Calls(v.getPara, kVarnixExposureUs, &value)) {
    info.exposureNumerator = value;
    info.exposureDenominator = 1000000;
  }
  if (t.On("gain") && Calls(v.getPara, kVarnixGain, &value)) info.gain = uint32_t(value);
  int32_t mono = 0;
  // `chromeQuery` picks the one source to ask. If it is set and getChrome is empty or fails, the
  // parameter is not tried instead.
  const bool answered = v.chromeQuery ? (v.getChrome && v.getChrome(&mono) >= 0) : Calls(v.getPara, kVarnixMono, &mono);
  if (answered && mono != 0) info.monoFlag = 1;
}

void FillEngine(const CaptureInfoSource& s, const Table& t, CaptureInfo& info) {
  const EngineQueries& e = s.engine;
  const bool device = s.kind == 3;
  if (t.On("model") && !s.displayName.empty()) CopyText(info.cameraModel, s.displayName);
  int32_t value = 0;
  // A serial of 0 counts as none and is not written. Others are padded to eight hex digits: 0x1A2B
  // becomes "00001A2B".
  if (t.On("sn") && s.engineLevel >= 11 && Calls(e.his, kHisSerial, &value) && value != 0) {
    std::snprintf(info.serialNumber, sizeof info.serialNumber, "%08X", uint32_t(value));
  }
  if (t.On("exptime")) {
    // `value` may still hold the serial number from above. In the property branches a failed query
    // records 0 over the unit, unlike the Varnix routine, which then leaves the exposure alone.
    value = 0;
    // The order matters: family 1 devices go first whatever the engine level, and a non-zero level
    // takes precedence over family 3.
    if (device && s.family == 1) {
      if (!Calls(e.fbs, kFbsExposureMs, &value)) value = 0;
      info.exposureNumerator = value;
      info.exposureDenominator = 1000;
    } else if (s.engineLevel != 0) {
      if (!Calls(e.his, kHisExposureMs, &value)) value = 0;
      info.exposureNumerator = value;
      info.exposureDenominator = 1000;
    } else if (device && s.family == 3) {
      // The engine serves this property in microseconds.
      if (!Calls(e.sam, kSamExposureUs, &value)) value = 0;
      info.exposureNumerator = value;
      info.exposureDenominator = 1000000;
    } else if (e.exposureLog2) {
      if (const std::optional<int32_t> n = e.exposureLog2()) Log2Seconds(*n, info);
    }
  }
  if (t.On("gain") && device && s.family == 3 && Calls(e.sam, kSamGain, &value)) info.gain = uint32_t(value);
  // Family 1 devices are judged by their own property alone; if that query fails, the general
  // chrome call is not used as a fallback.
  if (device && s.family == 1) {
    if (Calls(e.fbs, kFbsMono, &value) && value == 1) info.monoFlag = 1;
  } else if (e.chrome && e.chrome() != 0) {
    info.monoFlag = 1;
  }
}

}  // namespace

// Copies text into a fixed field, cut to fit and always terminated unless the field has size 0.
// The cut steps back over UTF-8 continuation bytes: "aé" is three bytes, and in a field of 3 the
// two that fit would split the é, so just "a" is stored.
void CopyMetadataText(char* field, size_t size, std::string_view text) {
  if (size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  // Cut before a character whose bytes would not all fit.
  if (n < text.size()) {
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  }
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n > 0) std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The callbacks keep the raw engine handle, so they must not be called once the engine is closed.
// A null handle gives empty callbacks, which the fill routines read as unanswered.
EngineQueries EngineQueriesOf(HVgrab engine) {
  EngineQueries q;
  if (engine == nullptr) return q;
  q.fbs = [engine](int32_t id, int32_t* v) { return vgrab_get_fbs(engine, id, v); };
  q.his = [engine](int32_t id, int32_t* v) { return vgrab_get_his(engine, id, v); };
  q.sam = [engine](int32_t id, int32_t* v) { return vgrab_get_sam(engine, id, v); };
  q.chrome = [engine] { return vgrab_get_chrome(engine); };
  q.exposureLog2 = [engine]() -> std::optional<int32_t> {
    auto* control = static_cast<vgrab::IAMCameraControl*>(vgrab_get_interface(engine, &vgrab::kIID_IAMCameraControl));
    if (control == nullptr) return std::nullopt;
    int32_t value = 0, flags = 0;
    const int32_t hr = control->Get(vgrab::kCameraExposure, &value, &flags);
    // Released before the result is looked at, so the interface reference is given back on failure
    // too.
    control->Release();
    if (hr < 0) return std::nullopt;
    return value;
  };
  return q;
}

// Does nothing for a null record. `fi` may be null, in which case frame number and time stamp are
// left alone and the camera is asked for exposure and gain.
void FillCaptureInfo(const CaptureInfoSource& s, CaptureInfo* info, const FrameInfo* fi, bool still) {
  if (info == nullptr) return;
  const Table t(s.metadata.get());
  const bool astronomy = s.edition == Edition::kAstronomy;
  if (!astronomy) info->imageIdFlag = t.On("imageid") ? 1 : 0;
  if (fi != nullptr) {
    if ((fi->flag & OSTREL_FRAMEINFO_FLAG_SEQ) != 0) info->frameNumber = fi->seq;
    if ((fi->flag & OSTREL_FRAMEINFO_FLAG_TIMESTAMP) != 0) info->timeStamp = fi->timestamp;
  }
  const bool original = t.On("datetimeorg"), digitized = t.On("datetimedig");
  if (original || digitized) {
    // The clock is read once for both dates, so they cannot differ by a second. A caller can
    // supply its own clock through `now`.
    const std::time_t now = s.now ? s.now() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[24] = {};
    // The text takes 19 characters and a terminator, which fit the 24 bytes.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    if (original) CopyText(info->dateTaken, text);
    if (digitized) CopyText(info->dateDigitized, text);
  }
  // Unlike the fields guarded by On, these four are written each time: an item that is off yields
  // empty text and clears what the record held.
  CopyText(info->copyright, t.Text("copyright"));
  CopyText(info->observer, t.Text("observer"));
  CopyText(info->comment, t.Text("comment"));
  CopyText(info->description, t.Text("description"));
  if (astronomy) {
    if (t.On("object")) CopyText(info->object, s.targetName);
    if (t.On("imagetype")) CopyText(info->imageType, s.imageType);
    if (s.kind == 1 && s.camera != nullptr) {
      int16_t tenths = 0;
      // The model flag is tested before the query, so a camera without a temperature sensor is not
      // asked for one.
      if (t.On("ccdtemp") && (s.modelFlags & kModelTemperature) != 0 && s.camera->get_Temperature(&tenths) >= 0) {
        Degrees(info->sensorTemperature, tenths);
      }
      int32_t target = 0;
      if (t.On("settemp") && (s.modelFlags & kModelCoolerTarget) != 0 &&
          s.camera->get_Option(kOptionCoolerTarget, &target) >= 0) {
        Degrees(info->targetTemperature, target);
      }
    }
  }
  // A position needs both texts; with one of them empty neither coordinate is touched.
  const std::string_view lat = t.Text("latitude"), lon = t.Text("longitude");
  if (!lat.empty() && !lon.empty()) {
    // Millionths of a degree; a value no position has (past a full turn) is not stored.
    const auto micro = [](std::string_view text, Axis axis, int32_t& out) {
      double value = 0;
      // The limit also keeps the product in range: 360 degrees is 360000000, well within 32 bits.
      // Digits beyond the sixth decimal are dropped toward zero, so 48.1234567 becomes 48123456.
      if (ParseCoordinate(text, value, axis) && std::fabs(value) <= 360.0) out = int32_t(std::trunc(value * 1000000.0));
    };
    micro(lat, Axis::Latitude, info->latitude);
    micro(lon, Axis::Longitude, info->longitude);
  }
  // Kinds outside 1 to 6 keep just the common fields filled above, as does kind 1 without a
  // camera.
  if (s.kind == 1) {
    if (s.camera != nullptr) FillOstrel(s, t, *info, fi, still);
  } else if (s.kind == 2) {
    FillVarnix(s, t, *info);
  } else if (s.kind >= 3 && s.kind <= 6) {
    FillEngine(s, t, *info);
  }
}

}  // namespace kestrix
