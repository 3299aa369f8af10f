/*
 * Turns a simulated camera entry such as "his:85:64x48" into a SimulatedDevice, and that into the
 * fake V4L2 device that plays it. The parser fills the struct, SimulatedIdentifier writes it back
 * as text with a prefix, and SimulatedFromIdentifier strips the prefix and runs the same parser,
 * so the writer and the parser must agree on the order of the parts. For the three numbered
 * families the configuration copies a constant property table row by row into controls, with the
 * level and hue rows adjusted per device. The tables are checked while compiling and nothing here
 * keeps state between calls.
 */
#include "engine_families.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <linux/videodev2.h>

namespace vgrab {
namespace {

// Exposure in milliseconds, gain as the device counts it, rectangles in pixels of
// the largest size (the source clips nothing: the device refuses out of range).
constexpr FamilyProperty kFbsRows[] = {
    {.id = 1, .minimum = 0, .maximum = 2, .def = 0, .name = "colour mode"},  // colour, grey, negative
    {.id = 3, .minimum = 0, .maximum = 1, .def = 0, .name = "horizontal flip"},
    {.id = 4, .minimum = 0, .maximum = 1, .def = 0, .name = "vertical flip"},
    {.id = 6, .minimum = 0, .maximum = 2, .def = 0, .name = "power line"},  // 50 Hz, 60 Hz, DC
    {.id = 7, .minimum = 0, .maximum = 1, .def = 1, .name = "auto exposure"},
    {.id = 8, .minimum = 0, .maximum = 2, .def = 1, .name = "white balance mode"},  // manual, auto, area
    {.id = 12, .minimum = 1, .maximum = 60000, .def = 33, .name = "exposure"},
    {.id = 14, .minimum = 0, .maximum = 63, .def = 16, .name = "gain"},
    {.id = 65, .minimum = 0, .maximum = 7, .def = 3, .name = "sharpness"},
    {.id = 66, .minimum = 0, .maximum = 15, .def = 8, .name = "saturation"},
    {.id = 67, .minimum = 0, .maximum = 15, .def = 8, .name = "contrast"},
    {.id = 68, .minimum = 0, .maximum = 19, .def = 9, .name = "exposure target"},
    {.id = 69, .minimum = 0, .maximum = 63, .def = 32, .name = "red gain"},
    {.id = 71, .minimum = 0, .maximum = 63, .def = 32, .name = "blue gain"},
    {.id = 72, .minimum = 0, .maximum = 63, .def = 32, .name = "gamma"},
    {.id = 73, .minimum = 0, .maximum = 7, .def = 5, .name = "denoise"},
    {.id = 113, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance left"},
    {.id = 114, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance right"},
    {.id = 115, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance top"},
    {.id = 116, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance bottom"},
};

// Must equal the id of the hue row in kHisRows, because SimulatedDeviceConfig finds the row to
// empty by this number.
constexpr int32_t kHisHueProperty = 31;

// Zones of the autofocus grid: 8 columns, 6 rows, packed into 35's maximum.
constexpr int32_t kHisZoneColumns = 8, kHisZoneRows = 6;
// Two rows are adjusted per device: 20 takes the device's level as its whole range, and 31 may be
// emptied. In row 35 the shift binds tighter than the or, so the maximum is 8 | (6 << 8) = 0x0608
// = 1544, with columns in the low byte and rows in the next. Row 56 packs its default the same
// way: 4 | (10 << 8) = 2564.
constexpr FamilyProperty kHisRows[] = {
    {.id = 2, .minimum = 0, .maximum = 1, .def = 0, .name = "horizontal flip"},
    {.id = 3, .minimum = 0, .maximum = 1, .def = 0, .name = "vertical flip"},
    {.id = 4, .minimum = 16, .maximum = 235, .def = 120, .name = "exposure target"},
    {.id = 5, .minimum = 0, .maximum = 3, .def = 1, .name = "denoise"},
    {.id = 6, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance x"},
    {.id = 7, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance width"},
    {.id = 8, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance y"},
    {.id = 10, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance height"},
    // Red in the low byte, blue in the high byte (minimum, maximum and default alike).
    {.id = 14, .minimum = 0x0101, .maximum = 0xFFFF, .def = 0x8080, .name = "two gains"},
    {.id = 16, .minimum = 0, .maximum = 2, .def = 1, .name = "white balance mode"},  // manual, auto, area
    {.id = 17, .minimum = 1, .maximum = 60000, .def = 33, .name = "exposure"},
    {.id = 18, .minimum = 0, .maximum = 1, .def = 1, .name = "low-power mode"},
    {.id = 19, .minimum = 0, .maximum = 1, .def = 1, .name = "auto exposure"},
    {.id = 20, .minimum = 0, .maximum = 255, .def = 0, .name = "level"},
    {.id = 22, .minimum = 0, .maximum = 255, .def = 64, .name = "sharpness"},
    {.id = 23, .minimum = 0, .maximum = 255, .def = 128, .name = "saturation"},
    {.id = 24, .minimum = 20, .maximum = 180, .def = 100, .name = "gamma"},
    {.id = 25, .minimum = -64, .maximum = 64, .def = 0, .name = "contrast"},
    {.id = 26, .minimum = -64, .maximum = 64, .def = 0, .name = "brightness"},
    {.id = 27, .minimum = 0, .maximum = 2, .def = 1, .name = "power line"},  // 60 Hz, 50 Hz, DC
    // The separate gains of extended devices, each with a default of its own.
    {.id = 28, .minimum = 0, .maximum = 255, .def = 128, .name = "red gain"},
    {.id = 29, .minimum = 0, .maximum = 255, .def = 110, .name = "green gain"},
    {.id = 30, .minimum = 0, .maximum = 255, .def = 140, .name = "blue gain"},
    {.id = 31, .minimum = -90, .maximum = 90, .def = 0, .name = "hue"},
    {.id = 32, .minimum = 0, .maximum = 255, .def = 0, .name = "focus position"},
    // The focus motor: position in steps, mode (manual, auto, once, calibration or
    // reset) and the distance scale of the positions (micrometres).
    {.id = 33, .minimum = 0, .maximum = 1000, .def = 500, .name = "focus motor position"},
    {.id = 34, .minimum = 0, .maximum = 3, .def = 0, .name = "focus mode"},
    {.id = 35, .minimum = 0, .maximum = kHisZoneColumns | kHisZoneRows << 8, .def = 0, .name = "zone"},
    {.id = 36, .minimum = 0, .maximum = 3, .def = 0, .name = "autofocus state"},
    {.id = 37, .minimum = 0, .maximum = 15000, .def = 0, .name = "focus distance"},
    {.id = 39, .minimum = 0, .maximum = 0x7FFFFFFF, .def = 0x1A2B3C4D, .name = "serial"},
    {.id = 50, .minimum = 1, .maximum = 100, .def = 100, .name = "bandwidth"},
    {.id = 51, .minimum = 0, .maximum = 2, .def = 0, .name = "light source"},
    {.id = 52, .minimum = 10, .maximum = 50, .def = 10, .name = "zoom"},  // tenths of the factor
    // The lens controller: mode (calibrate, manual, once, auto), focal length (mm),
    // the aperture range (lowest index in bits 0-7, highest in 8-15) and index, the
    // lens's focus and its highest position, lens id, switch (1 manual focus), and
    // the working distance of the auto modes (fixed, near, far).
    {.id = 54, .minimum = 0, .maximum = 3, .def = 1, .name = "lens mode"},
    {.id = 55, .minimum = 4, .maximum = 120, .def = 16, .name = "focal length"},
    {.id = 56, .minimum = 0, .maximum = 0xFFFF, .def = 4 | 10 << 8, .name = "aperture range"},
    {.id = 57, .minimum = 0, .maximum = 255, .def = 6, .name = "aperture"},
    {.id = 58, .minimum = -32768, .maximum = 32767, .def = 500, .name = "lens focus"},
    {.id = 59, .minimum = 0, .maximum = 32767, .def = 1000, .name = "lens highest focus"},
    {.id = 60, .minimum = 0, .maximum = 255, .def = 3, .name = "lens id"},
    {.id = 61, .minimum = 0, .maximum = 1, .def = 0, .name = "lens switch"},
    {.id = 62, .minimum = 0, .maximum = 1, .def = 0, .name = "fixed working distance"},
    {.id = 63, .minimum = -1000000, .maximum = 1000000, .def = 0, .name = "near limit"},
    {.id = 64, .minimum = -1000000, .maximum = 1000000, .def = 0, .name = "far limit"},
};

// Exposure in microseconds.
constexpr FamilyProperty kSamRows[] = {
    {.id = 5, .minimum = 1, .maximum = 480, .def = 100, .name = "gain"},
    {.id = 6, .minimum = 100, .maximum = 60000000, .def = 33000, .name = "exposure"},
    {.id = 7, .minimum = 0, .maximum = 1, .def = 1, .name = "auto exposure"},
    {.id = 8, .minimum = 16, .maximum = 208, .def = 120, .name = "exposure target"},
    {.id = 9, .minimum = 0, .maximum = 8192, .def = 0, .name = "auto-exposure left"},
    {.id = 10, .minimum = 0, .maximum = 8192, .def = 0, .name = "auto-exposure top"},
    {.id = 11, .minimum = 0, .maximum = 8192, .def = 0, .name = "auto-exposure right"},
    {.id = 12, .minimum = 0, .maximum = 8192, .def = 0, .name = "auto-exposure bottom"},
    // Manual, automatic, automatic over the area, once over the area.
    {.id = 13, .minimum = 0, .maximum = 3, .def = 1, .name = "white balance mode"},
    {.id = 14, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance left"},
    {.id = 15, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance top"},
    {.id = 16, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance right"},
    {.id = 17, .minimum = 0, .maximum = 8192, .def = 0, .name = "white balance bottom"},
    {.id = 18, .minimum = 1, .maximum = 255, .def = 128, .name = "red gain"},
    {.id = 19, .minimum = 1, .maximum = 255, .def = 128, .name = "green gain"},
    {.id = 20, .minimum = 1, .maximum = 255, .def = 128, .name = "blue gain"},
    {.id = 21, .minimum = 0, .maximum = 1, .def = 0, .name = "vertical flip"},
    {.id = 22, .minimum = 0, .maximum = 1, .def = 0, .name = "horizontal flip"},
    {.id = 23, .minimum = INT32_MIN, .maximum = INT32_MAX, .def = 0, .name = "flat field"},
    {.id = 24, .minimum = 0, .maximum = 1, .def = 0, .name = "flat field once"},
    // Output levels: writing 25 sets them once from the picture; 26 and 27 hold the
    // low and the high level of channels 0..3 in bytes 0..3.
    {.id = 25, .minimum = 0, .maximum = 1, .def = 0, .name = "levels once"},
    {.id = 26, .minimum = INT32_MIN, .maximum = INT32_MAX, .def = 0, .name = "low levels"},
    {.id = 27, .minimum = INT32_MIN, .maximum = INT32_MAX, .def = -1, .name = "high levels"},
    {.id = 39, .minimum = 0, .maximum = 2, .def = 0, .name = "light source"},
};

// Checks a table while compiling; N is deduced from the array, so a new row needs no count kept
// beside it. Ids must fit in 0..255 because FamilyControlId masks them to eight bits: 256 would
// land on the control of property 0.
template <size_t N>
constexpr bool Ordered(const FamilyProperty (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (!ValidFamilyPropertyId(rows[i].id) || rows[i].minimum > rows[i].maximum) return false;
    if (rows[i].def < rows[i].minimum || rows[i].def > rows[i].maximum) return false;
    // The comparison is strict, so a duplicate id fails as well as a misplaced one. Two rows with
    // one id would give the fake device two controls under the same V4L2 number.
    if (i > 0 && rows[i - 1].id >= rows[i].id) return false;
  }
  return true;
}
// A row out of order, or with a default outside its range, stops the build here and not at run
// time.
static_assert(Ordered(kFbsRows) && Ordered(kHisRows) && Ordered(kSamRows));

// The position is the subkind: the parser stores the index of the match, and SimulatedIdentifier
// indexes with it. SimulatedDeviceConfig also casts that number to Family, so the order here must
// follow the values of Family.
constexpr const char* kFamilyNames[] = {"uvc", "fbs", "his", "sam"};
// Indexed by the value of SimulatedWb. Slot 0 belongs to kNone, and the parser starts at 1, so no
// entry can name it.
constexpr const char* kWbNames[] = {"", "colour", "wbmanual", "wbauto"};
constexpr std::string_view kIdentifierPrefix = "simulated:";

// Succeeds if the whole text is one number: empty text, a leading plus or space, trailing
// characters and values beyond 32 bits all fail. A minus sign is accepted, so callers check the
// range themselves. On failure `out` may already be changed: "12a" stores 12 and returns false.
bool ParseInt(std::string_view text, int32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x', so "64x48x1" fails when "48x1" is read as the height. Width and height
// may be written even when the result is false; the parser then discards the whole device.
bool ParseSize(std::string_view text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos || !ParseInt(text.substr(0, x), width) || !ParseInt(text.substr(x + 1), height))
    return false;
  // Even widths and heights keep YUYV and NV12 whole; 8K is plenty for a simulation.
  return width >= 16 && height >= 16 && width <= 8192 && height <= 8192 && width % 2 == 0 && height % 2 == 0;
}

}  // namespace

// The spans view constant tables that live as long as the program, so callers may keep them. A
// value outside the three families gives an empty span, and a loop over it does nothing.
std::span<const FamilyProperty> FamilyProperties(Family family) {
  switch (family) {
    case Family::kFbs: return kFbsRows;
    case Family::kHis: return kHisRows;
    case Family::kSam: return kSamRows;
  }
  return {};
}

// Splits the entry at its colons, then consumes the parts from left to right with `next` as the
// index of the first unread one. For "his:85:64x48" the parts are "his", "85" and "64x48"; the
// level moves `next` to 2, and the one part left is read as the size. A part that fits nowhere
// refuses the whole entry.
std::optional<SimulatedDevice> ParseSimulatedEntry(std::string_view entry) {
  std::vector<std::string_view> parts;
  // At least one part is pushed even for an empty entry, so parts[0] below exists. A trailing
  // colon adds an empty last part: "fbs:" is refused because that part is no size.
  for (size_t start = 0;;) {
    const size_t colon = entry.find(':', start);
    parts.push_back(entry.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  SimulatedDevice d;
  // The match is exact and case-sensitive, so "FBS" is refused.
  const auto name = std::find(std::begin(kFamilyNames), std::end(kFamilyNames), parts[0]);
  if (name == std::end(kFamilyNames)) return std::nullopt;
  d.subkind = int32_t(name - std::begin(kFamilyNames));
  size_t next = 1;
  // The level is compulsory for HIS and stands before the size, so "his" and "his:64x48" both fail
  // here.
  if (d.subkind == 2) {
    if (parts.size() < 2 || !ParseInt(parts[1], d.level) || d.level < 1 || d.level > 255) return std::nullopt;
    next = 2;
  }
  // The white balance word is optional: a part that matches none stays unread and is tried as a
  // size below. That makes "uvc:64x48" valid, while "uvc:64x48:wbauto" leaves two parts unread and
  // is refused.
  if (d.subkind == 0 && parts.size() > next) {
    for (int32_t wb = 1; wb < 4; ++wb) {
      if (parts[next] == kWbNames[wb]) {
        d.wb = SimulatedWb(wb);
        ++next;
        break;
      }
    }
  }
  // One unread part must be a size, and none keeps the default of 1280x720. More than one is an
  // error.
  if (parts.size() == next + 1) {
    if (!ParseSize(parts[next], d.width, d.height)) return std::nullopt;
  } else if (parts.size() != next) {
    return std::nullopt;
  }
  return d;
}

// Writes the parts in the order the parser reads them, and writes the size even when it was the
// default: "fbs" becomes "simulated:fbs:1280x720". The subkind indexes the table unchecked, so it
// must be 0..3, as the parser guarantees.
std::string SimulatedIdentifier(const SimulatedDevice& d) {
  std::string id = std::string(kIdentifierPrefix) + kFamilyNames[d.subkind];
  if (d.subkind == 2) id += ":" + std::to_string(d.level);
  if (d.wb != SimulatedWb::kNone) id += std::string(":") + kWbNames[int(d.wb)];
  return id + ":" + std::to_string(d.width) + "x" + std::to_string(d.height);
}

// Without the prefix the result is empty, which tells other identifiers from simulated ones. With
// it, the rest must pass the same checks as an entry.
std::optional<SimulatedDevice> SimulatedFromIdentifier(std::string_view identifier) {
  if (!identifier.starts_with(kIdentifierPrefix)) return std::nullopt;
  return ParseSimulatedEntry(identifier.substr(kIdentifierPrefix.size()));
}

// Gives for example "Simulated HIS camera L85 64x48". The subkind must be 0..3 here too.
std::string SimulatedDisplayName(const SimulatedDevice& d) {
  static constexpr const char* kNames[] = {"Simulated UVC camera", "Simulated FBS camera", "Simulated HIS camera",
                                           "Simulated SAM camera"};
  std::string name = kNames[d.subkind];
  if (d.subkind == 2) name += " L" + std::to_string(d.level);
  return name + " " + std::to_string(d.width) + "x" + std::to_string(d.height);
}

// The full size comes first in the list and the halves follow in falling order; the streaming test
// relies on that order.
FakeDeviceConfig SimulatedDeviceConfig(const SimulatedDevice& d) {
  FakeDeviceConfig config;
  config.card = SimulatedDisplayName(d);
  config.sizes = {{d.width, d.height}};
  // Halving stops at the first size that is odd or below 16. 1280x720 gives 640x360, 320x180 and
  // 160x90, and stops at 80x45; 64x48 gives 32x24 and stops at 16x12.
  for (int32_t w = d.width / 2, h = d.height / 2; w >= 16 && h >= 16 && w % 2 == 0 && h % 2 == 0; w /= 2, h /= 2)
    config.sizes.push_back({w, h});
  if (d.subkind == 0) {
    if (d.wb == SimulatedWb::kNone) return config;
    for (FakeControl& c : ColourFakeControls()) {
      const bool value = c.id == V4L2_CID_WHITE_BALANCE_TEMPERATURE, automatic = c.id == V4L2_CID_AUTO_WHITE_BALANCE;
      // Auto-only drops the temperature and manual-only drops the automatic switch. With kBoth
      // neither test holds, so both controls stay.
      if ((value && d.wb == SimulatedWb::kAutoOnly) || (automatic && d.wb == SimulatedWb::kManualOnly)) continue;
      // With no temperature to set by hand, the automatic switch starts on.
      if (automatic && d.wb == SimulatedWb::kAutoOnly) c.def = 1;
      config.extra_controls.push_back(std::move(c));
    }
  } else {
    const Family family = Family(d.subkind);
    for (const FamilyProperty& p : FamilyProperties(family)) {
      // The control id is the base plus 0x100 per family plus the property id: property 20 of
      // subkind 2 becomes 0x00981900 + 0x200 + 0x14 = 0x00981B14.
      FakeControl c{.id = FamilyControlId(family, p.id), .minimum = p.minimum, .maximum = p.maximum, .def = p.def,
                    .name = p.name};
      // Minimum, maximum and default all become the level, so for level 85 the range is 85..85 and
      // reading the control yields 85.
      if (family == Family::kHis && p.id == 20) c.def = c.maximum = c.minimum = d.level;
      // A HIS camera of this level has no hue: its hue row has an empty range.
      if (family == Family::kHis && p.id == kHisHueProperty && d.level == kHisLevelWithoutHue)
        c.def = c.maximum = c.minimum = 0;
      config.extra_controls.push_back(c);
    }
  }
  return config;
}

}  // namespace vgrab
