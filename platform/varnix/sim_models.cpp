#include "sim_models.h"

#include "device_record.h"

#include <cstdlib>

namespace varnix {
namespace {

constexpr uint32_t kMjpg = VARNIX_FOURCC('M', 'J', 'P', 'G');
constexpr uint32_t kYuy2 = VARNIX_FOURCC('Y', 'U', 'Y', '2');
constexpr uint32_t kY800 = VARNIX_FOURCC('Y', '8', '0', '0');

constexpr VarnixParamInfo Range(int32_t minimum, int32_t maximum, int32_t def) {
  return {.fixed = 0, .minimum = minimum, .maximum = maximum, .def = def};
}
constexpr VarnixParamInfo Fixed(int32_t value) {
  return {.fixed = 1, .minimum = value, .maximum = value, .def = value};
}

// What every model has. Exposure in microseconds; gain in percent; the target is
// adjustable, so compensation is fixed.
constexpr ParamRow kCommonParams[] = {
    {.id = 1, .info = Range(1, 1000000, 10000)},   // exposure
    {.id = 2, .info = Range(100, 5000, 100)},      // gain
    {.id = 3, .info = Range(16, 235, 120)},        // auto-exposure target
    {.id = 6, .info = Range(-100, 100, 0)},        // contrast
    {.id = 9, .info = Range(-64, 64, 0)},          // brightness
    {.id = 10, .info = Range(20, 180, 100)},       // gamma
    {.id = 11, .info = Range(0, 1, 0)},            // auto exposure
    {.id = 13, .info = Range(0, 1, 0)},            // sampling: bin, skip
    {.id = 14, .info = Range(0, 2, 1)},            // power frequency: 60 Hz, 50 Hz, DC
    {.id = 15, .info = Range(1000, 400000, 400000)},  // bandwidth (kB/s)
    {.id = 17, .info = Fixed(0)},                  // exposure compensation
    {.id = 18, .info = Range(0, 500, 0)},          // sharpness
    {.id = 22, .info = Range(0, 100, 0)},          // denoise
    {.id = 24, .info = Range(0, 1, 0)},            // codec index
    {.id = 36, .info = Range(0, 1, 0)},            // vertical flip
    {.id = 37, .info = Range(0, 1, 0)},            // horizontal flip
};
constexpr ParamRow kColourParams[] = {
    {.id = 4, .info = Range(2000, 15000, 6503)},   // colour temperature
    {.id = 5, .info = Range(200, 2500, 1000)},     // tint
    {.id = 7, .info = Range(-180, 180, 0)},        // hue
    {.id = 8, .info = Range(0, 255, 128)},         // saturation
    {.id = 12, .info = Range(0, 1, 0)},            // automatic white balance
    {.id = 19, .info = Range(-127, 127, 0)},       // red gain
    {.id = 20, .info = Range(-127, 127, 0)},       // green gain
    {.id = 21, .info = Range(-127, 127, 0)},       // blue gain
    {.id = 38, .info = Range(0, 1, 0)},            // colour mode: 1 grey
};
constexpr ParamRow kMonoParams[] = {
    {.id = 24, .info = Fixed(0)},  // one codec only
    {.id = 38, .info = Fixed(1)},  // always grey
};

constexpr VarnixSize kV1080Sizes[] = {{1920, 1080}, {1280, 720}, {640, 360}};
constexpr ParamRow kV1080Params[] = {
    // White-balance area in capture-size pixels.
    {.id = 32, .info = Range(0, 3839, 1536)},
    {.id = 33, .info = Range(0, 2159, 864)},
    {.id = 34, .info = Range(1, 3840, 768)},
    {.id = 35, .info = Range(1, 2160, 432)},
};
constexpr VarnixSize kV4kSizes[] = {{3840, 2160}, {1920, 1080}};
constexpr ParamRow kV4kParams[] = {
    {.id = 36, .info = Fixed(0)},  // flips only through the dedicated functions
    {.id = 37, .info = Fixed(0)},
};
constexpr VarnixSize kVmonoSizes[] = {{1280, 1024}, {640, 512}};
constexpr VarnixSize kVafSizes[] = {{1600, 1200}, {800, 600}};
constexpr ParamRow kVafParams[] = {
    {.id = 25, .info = Range(0, 1000, 500)},       // focus position
    {.id = 26, .info = Range(0, 3, 0)},            // focus mode: manual, auto, once, calibration or reset
    {.id = 27, .info = Range(0, 47, 27)},          // autofocus zone (8 x 6)
    {.id = 28, .info = Fixed(0)},                  // autofocus feedback, posted as event 28
    {.id = 29, .info = Range(0, 500000, 100000)},  // focus distance range (um)
    {.id = 40, .info = Range(0, 100, 0)},          // light source
    {.id = 41, .info = Range(10, 100, 10)},        // zoom (tenths)
    {.id = 42, .info = Range(0, 3, 1)},            // lens mode: calibrate, manual, once, auto (zones by this one)
    {.id = 43, .info = Range(4, 120, 16)},         // focal length (mm)
    // Aperture: the highest index in bits 0-7, the lowest in 8-15, the current in 16-23
    // (a put sets the current index alone).
    {.id = 44, .info = Range(0, 0xFFFFFF, 10 | 4 << 8 | 6 << 16)},
    {.id = 45, .info = Fixed(1000)},               // highest lens focus position
    {.id = 46, .info = Fixed(3)},                  // lens id
    {.id = 47, .info = Range(0, 1, 0)},            // lens switch: 1 manual focus
    {.id = 48, .info = Range(0, 500000, 0)},       // fixed working distance (um)
    {.id = 49, .info = Range(0, 500000, 10000)},   // near limit
    {.id = 50, .info = Range(0, 5000000, 500000)}, // far limit
};
// Temperature-and-tint white balance: a camera whose temperature is fixed, and one
// whose automatic white balance is always on.
constexpr VarnixSize kVttSizes[] = {{1280, 960}, {640, 480}};
constexpr ParamRow kVttFixedParams[] = {{.id = 4, .info = Fixed(5000)}};
constexpr ParamRow kVawbOnParams[] = {{.id = 12, .info = Fixed(1)}};
// Colour adjustment that the camera does not let change.
constexpr ParamRow kVhsbFixedParams[] = {
    {.id = 6, .info = Fixed(0)},  {.id = 7, .info = Fixed(0)},    {.id = 8, .info = Fixed(128)},
    {.id = 9, .info = Fixed(0)},  {.id = 10, .info = Fixed(100)},
};
// The power-line frequency: fixed on one camera.
constexpr ParamRow kVflickFixedParams[] = {{.id = 14, .info = Fixed(1)}};
// Gain white balance: three modes of parameter 12 with the green gain fixed, and a
// camera whose gains and automatic balance are all fixed.
constexpr ParamRow kVgainAreaParams[] = {
    {.id = 12, .info = Range(0, 2, 1)},  // manual, over the frame, over the area
    {.id = 20, .info = Fixed(0)},
};
constexpr ParamRow kVgainFixedParams[] = {
    {.id = 12, .info = Fixed(0)},
    {.id = 19, .info = Fixed(0)},
    {.id = 20, .info = Fixed(0)},
    {.id = 21, .info = Fixed(0)},
};
// A camera whose denoise cannot be changed.
constexpr ParamRow kVnrFixedParams[] = {{.id = 22, .info = Fixed(0)}};
constexpr uint32_t kColourCodecs[] = {kMjpg, kYuy2};
constexpr uint32_t kMonoCodecs[] = {kY800};

constexpr ModelRow kModels[] = {
    {.key = "v1080", .model = "V1080 Simulated", .sizes = kV1080Sizes, .capture = {3840, 2160},
     .fps = 30, .flags = VARNIX_FLAG_STILL_CALLBACK | VARNIX_FLAG_AWB_ONOFF | VARNIX_FLAG_WB_GAINS |
                         VARNIX_FLAG_WB_AREA,
     .still = StillKind::kRaw, .codecs = kColourCodecs, .params = kV1080Params},
    {.key = "v4k", .model = "V4K Simulated", .sizes = kV4kSizes, .fps = 30,
     .flags = VARNIX_FLAG_WB_TEMP_ONLY, .codecs = kColourCodecs, .params = kV4kParams},
    {.key = "vmono", .model = "VMONO Simulated", .sizes = kVmonoSizes, .fps = 60, .mono = true,
     .codecs = kMonoCodecs},
    {.key = "vaf", .model = "VAF Simulated", .sizes = kVafSizes, .fps = 25,
     .flags = VARNIX_FLAG_STILL_CALLBACK | VARNIX_FLAG_AUTOFOCUS | VARNIX_FLAG_FOCUS_ZOOM |
              VARNIX_FLAG_LENS_AF | VARNIX_FLAG_WB_GAINS,
     .zone_columns = 8, .zone_rows = 6, .still = StillKind::kJpeg, .codecs = kColourCodecs,
     .params = kVafParams},
    {.key = "vtt", .model = "VTT Simulated", .sizes = kVttSizes, .fps = 30, .codecs = kColourCodecs},
    {.key = "vttsw", .model = "VTTSW Simulated", .sizes = kVttSizes, .fps = 30, .flags = VARNIX_FLAG_AWB_ONOFF,
     .codecs = kColourCodecs},
    {.key = "vttfix", .model = "VTTFIX Simulated", .sizes = kVttSizes, .fps = 30, .codecs = kColourCodecs,
     .params = kVttFixedParams},
    {.key = "vawbon", .model = "VAWBON Simulated", .sizes = kVttSizes, .fps = 30, .flags = VARNIX_FLAG_AWB_ONOFF,
     .codecs = kColourCodecs, .params = kVawbOnParams},
    {.key = "vhsbfix", .model = "VHSBFIX Simulated", .sizes = kVttSizes, .fps = 30, .codecs = kColourCodecs,
     .params = kVhsbFixedParams},
    // A camera whose exposure dialog re-reads after a power-line change (0x4000).
    {.key = "vflick", .model = "VFLICK Simulated", .sizes = kVttSizes, .fps = 30, .flags = 0x4000u,
     .codecs = kColourCodecs},
    {.key = "vflickfix", .model = "VFLICKFIX Simulated", .sizes = kVttSizes, .fps = 30, .codecs = kColourCodecs,
     .params = kVflickFixedParams},
    {.key = "vgain", .model = "VGAIN Simulated", .sizes = kVttSizes, .fps = 30, .flags = VARNIX_FLAG_WB_GAINS,
     .codecs = kColourCodecs},
    {.key = "vgainsw", .model = "VGAINSW Simulated", .sizes = kVttSizes, .fps = 30,
     .flags = VARNIX_FLAG_AWB_ONOFF | VARNIX_FLAG_WB_GAINS, .codecs = kColourCodecs},
    {.key = "vgainarea", .model = "VGAINAREA Simulated", .sizes = kVttSizes, .fps = 30,
     .flags = VARNIX_FLAG_WB_GAINS | VARNIX_FLAG_WB_AREA, .codecs = kColourCodecs, .params = kVgainAreaParams},
    {.key = "vgainfix", .model = "VGAINFIX Simulated", .sizes = kVttSizes, .fps = 30, .flags = VARNIX_FLAG_WB_GAINS,
     .codecs = kColourCodecs, .params = kVgainFixedParams},
    {.key = "vnrfix", .model = "VNRFIX Simulated", .sizes = kVttSizes, .fps = 30, .codecs = kColourCodecs,
     .params = kVnrFixedParams},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void Apply(std::span<const ParamRow> rows, VarnixDeviceInfo& info, uint64_t& known) {
  for (const ParamRow& row : rows) {
    info.params[row.id] = row.info;
    known |= uint64_t(1) << row.id;
  }
}

}  // namespace

std::span<const ModelRow> Models() { return kModels; }

const ModelRow* FindModel(std::string_view key) {
  for (const ModelRow& row : kModels)
    if (row.key == key) return &row;
  return nullptr;
}

std::vector<SimEntry> ParseSimulate(std::string_view list) {
  std::vector<SimEntry> out;
  while (!list.empty()) {
    const size_t end = list.find_first_of(";,");
    std::string_view item = Trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    const size_t colon = item.find(':');
    const ModelRow* row = FindModel(Trim(item.substr(0, colon)));
    if (row == nullptr) continue;
    SimEntry e;
    e.row = row;
    for (std::string_view rest = colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
         !rest.empty();) {
      const size_t next = rest.find(':');
      const std::string_view suffix = Trim(rest.substr(0, next));
      e.still_pattern |= suffix == "static";
      e.held |= suffix == "busy";
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    const std::string n = std::to_string(out.size());
    e.id = "sim" + n + "-" + std::string(row->key);
    e.serial = "VX" + std::string(row->key) + "-000" + n;
    e.display_name = std::string(row->model) + " #" + n;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<SimEntry> SimulatedCameras() {
  const char* list = std::getenv("VARNIX_SIMULATE");
  return list == nullptr ? std::vector<SimEntry>{} : ParseSimulate(list);
}

VarnixDeviceInfo BuildRecord(const SimEntry& entry, uint64_t* known) {
  const ModelRow& row = *entry.row;
  VarnixDeviceInfo info{};
  PutText(info.id, entry.id);
  PutText(info.serial, entry.serial);
  PutText(info.display_name, entry.display_name);
  PutText(info.model, row.model);
  for (size_t i = 0; i < row.sizes.size() && i < VARNIX_MAX_SIZES; ++i) {
    info.sizes[i] = row.sizes[i];
    info.size_count = uint32_t(i + 1);
  }
  for (size_t i = 0; i < row.codecs.size() && i < VARNIX_MAX_CODECS; ++i) {
    info.codecs[i] = row.codecs[i];
    info.codec_count = uint32_t(i + 1);
  }
  info.af_zone_grid = (row.zone_columns << 16) | row.zone_rows;
  info.chrome_query = row.mono ? 1 : 0;
  info.flags = row.flags;
  // Ids the model lacks read as fixed and zero.
  for (VarnixParamInfo& p : info.params) p = Fixed(0);
  uint64_t ids = 0;
  Apply(kCommonParams, info, ids);
  Apply(row.mono ? std::span<const ParamRow>(kMonoParams) : std::span<const ParamRow>(kColourParams), info, ids);
  Apply(row.params, info, ids);
  if (known != nullptr) *known = ids;
  return info;
}

}  // namespace varnix
