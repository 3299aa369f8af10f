/*
 * Builds a camera model record from a device's XML description and a few registers read through
 * its port. The constructor parses the text, then Init reads the identity texts and sensor size,
 * and InitModel turns the nodes found into formats, flags, ranges and defaults. Status turns
 * negative if a required part is missing, and then the record may be only partly filled. The
 * record points into strings and tables of the same object, so these must be final before
 * InitModel runs. Free functions convert format codes to names, derive a feature mask, and load
 * description text from a zip archive or a file.
 */
#include "description/tl_dev_xml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/log/trace_log.h"
#include "zip/memory_archive.h"

namespace ostrel {
namespace {

constexpr uint64_t kAlwaysSet = 0x8000004003000000ULL;
constexpr size_t kDisplayNameChars = 127;

// The FPGA version's 12-character form "0102..." reads "1.2." + the rest.
std::string FormatFpgaVersion(std::string v) {
  // Only the 12-character form is rewritten; any other length is returned as it came.
  if (v.size() != 12) return v;
  // Edits run from back to front so that earlier positions stay valid: "010203040506" becomes
  // "01.02.03040506", and dropping one leading zero from each of the first two groups gives
  // "1.2.03040506".
  v.insert(4, 1, '.');
  v.insert(2, 1, '.');
  if (v[3] == '0') v.erase(3, 1);
  if (v[0] == '0') v.erase(0, 1);
  return v;
}

// At most `chars` UTF-8 characters of `text`.
std::string CutCharacters(const std::string& text, size_t chars) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut falls on
    // the first byte of the character after the limit, so a multi-byte character is never split.
    if ((uint8_t(text[i]) & 0xC0) != 0x80) {
      if (count == chars) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// "BayerRG12" yields R, G and 12. The outputs may be partly set when the result is false, so use
// them only on true. The plain form does not look at text after the depth, so callers must sort
// out packed names first.
bool ParseBayer(const std::string& name, char& a, char& b, unsigned& depth, bool packed) {
  char tail[16] = {};
  if (packed) {
    // Bayer%c%c%uPacked
    if (std::sscanf(name.c_str(), "Bayer%c%c%u%15s", &a, &b, &depth, tail) != 4) return false;
    return std::strcmp(tail, "Packed") == 0;
  }
  return std::sscanf(name.c_str(), "Bayer%c%c%u", &a, &b, &depth) == 3;
}

// The index is stored as the record's pattern, and PixelFormatName turns it back into letters with
// its own table. Both tables must keep the same order. Unknown pairs give -1.
int PatternOf(char a, char b) {
  const char pair[3] = {a, b, 0};
  static constexpr const char* kPairs[] = {"GB", "RG", "BG", "GR"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(pair, kPairs[i]) == 0) return i;
  return -1;
}

}  // namespace

bool IsPackedFormat(std::string_view name) { return name.ends_with("Packed"); }

// Init runs only on a description that parsed, and its answer then replaces the parse status.
TLDevXml::TLDevXml(std::string_view text, const PortRead& port) : TLXml(text, kDeviceFeatures) {
  if (status_ >= 0) status_ = Init(port);
}

// The range 14 to 18 matches the codes PixelFormatName gives HDR names to.
bool TLDevXml::HasHdrFormat() const {
  for (uint8_t c : formats_)
    if (c >= 14 && c <= 18) return true;
  return false;
}

// The order matters: InitModel stores pointers to the texts and the resolution table, so both are
// filled before it. A missing ClsName node ends the start-up before any register is read.
HRESULT TLDevXml::Init(const PortRead& port) {
  if (!HasNode("ClsName")) {
    OSTREL_TRACE("%s: missing cls", "init");
    return E_NOTIMPL;
  }
  // A node that is absent leaves its text as it was; only the model name is required to be
  // non-empty afterwards.
  auto read_text = [&](const char* name, std::string& text) {
    const TLNode* node = FindNode(name);
    if (node == nullptr) return;
    // A failed read leaves nothing: a text of zero characters would pass as a model.
    if (TLReadString(port, text, node->address, node->length) < 0) text.clear();
  };
  read_text("FPGAVersion", fpga_);
  read_text("DeviceModelName", model_);
  read_text("ClsName", cls_);
  read_text("HardwareVersion", hardware_);
  read_text("DeviceID", device_id_);
  read_text("ProductionDate", production_date_);
  fpga_ = FormatFpgaVersion(fpga_);
  OSTREL_TRACE("%s: model = %s(%s), fpga = %s, hardware = %s, deviceid = %s, pdate = %s", "init", model_.c_str(),
               cls_.c_str(), fpga_.c_str(), hardware_.c_str(), device_id_.c_str(), production_date_.c_str());
  if (model_.empty()) return E_INVALIDARG;

  uint32_t width = 0, height = 0;
  HRESULT hr = TLReadIntegral(port, this, "SensorWidth", &width);
  if (hr < 0) return hr;
  hr = TLReadIntegral(port, this, "SensorHeight", &height);
  if (hr < 0) return hr;
  OSTREL_TRACE("%s: sensorwidth = %u, sensorheight = %u", "init", width, height);
  if (width == 0 || height == 0) return E_INVALIDARG;
  // Entry 0 is the full sensor size; InitModel points the record at this table.
  restab_[0] = {width, height, 0, 1, 1};
  if (!InitModel()) return E_INVALIDARG;

  if (const TLNode* w = FindNode("PhysicalPixelWidth")) record_.info.xpixsz = w->float_value;
  // The else belongs to this line alone: without a height node, pixels are taken as square and the
  // width is copied.
  if (const TLNode* h = FindNode("PhysicalPixelHeight")) record_.info.ypixsz = h->float_value;
  else record_.info.ypixsz = record_.info.xpixsz;
  auto increment = [&](const char* name, uint32_t& inc) {
    const TLNode* node = FindNode(name);
    // A missing node or a value of 0 keeps the increment's existing default.
    if (node != nullptr && node->int_value != 0) inc = node->int_value;
  };
  increment("MultiROIInc", multi_roi_inc_);
  increment("SequencerInc", sequencer_inc_);
  increment("IOInc", io_inc_);
  OSTREL_TRACE("%s: ok", "init");
  return hr;
}

// Adds a depth once, with its flag. Several Bayer names of the same depth therefore give one
// format, and depths missing from the table, such as 9, are ignored. The order of first appearance
// is kept, because the first format becomes the default.
void TLDevXml::AddRawFormat(unsigned depth) {
  struct Raw { unsigned depth; uint8_t code; uint64_t flag; };
  static constexpr Raw kRaws[] = {{8, kRaw8, 0x80000000ULL}, {10, kRaw10, 0x1000ULL}, {12, kRaw12, 0x2000ULL},
                                  {14, kRaw14, 0x4000ULL}, {16, kRaw16, 0x8000ULL}};
  for (const Raw& r : kRaws) {
    if (r.depth != depth) continue;
    for (uint8_t c : formats_) {
      if (c == r.code) {
        if (depth == 8) OSTREL_TRACE("%s: duplicated raw8", "rawflag");
        return;
      }
    }
    formats_.push_back(r.code);
    record_.info.flag |= r.flag;
  }
}

bool TLDevXml::InitModel() {
  uint64_t& flags = record_.info.flag;
  const TLNode* sensor = FindNode("SensorType");
  if (sensor == nullptr) return false;
  // enum_value is used as an index into the entry names, so it is checked against their count
  // first; out of range takes the fallback flag.
  if (sensor->enum_value < sensor->entry_names.size()) {
    const std::string& type = sensor->entry_names[sensor->enum_value];
    if (type == "GlobalShutterCMOS") flags |= 0x1000000000ULL | 0x1;
    if (type == "ProgressiveCCD") flags |= 0x2;
    if (type == "InterlacedCCD") flags |= 0x4;
    else flags |= 0x1;
  } else {
    flags |= 0x1;
  }

  const TLNode* format = FindNode("PixelFormat");
  if (format == nullptr) return false;
  bool packed_seen = false;
  auto add_packed = [&](bool set_pattern, char a, char b) {
    if (packed_seen) {
      OSTREL_TRACE("%s: duplicated raw12pack", "initmodel");
      // Returns before the pattern is touched, so only the first packed entry can set it.
      return;
    }
    packed_seen = true;
    formats_.push_back(kRaw12Packed);
    flags |= 0x20000000000000ULL;
    if (set_pattern && PatternOf(a, b) >= 0) record_.bayer = uint8_t(PatternOf(a, b));
  };
  record_.bayer = 0;
  // The first entry decides for the whole list. In a colour description, names that do not parse
  // as Bayer are skipped; otherwise only packed and Mono names are taken.
  const bool colour = format->entry_names.front().starts_with("Bayer");
  if (!colour) {
    flags |= 0x10;
    record_.bayer = kPatternMono;
  }
  for (const std::string& name : format->entry_names) {
    char a = 0, b = 0;
    unsigned depth = 0;
    if (colour) {
      if (IsPackedFormat(name)) {
        if (ParseBayer(name, a, b, depth, true)) add_packed(true, a, b);
      } else if (ParseBayer(name, a, b, depth, false)) {
        AddRawFormat(depth);
        // An unknown letter pair still adds the depth but leaves the pattern alone. If entries
        // name different known pairs, the last one wins.
        if (PatternOf(a, b) >= 0) record_.bayer = uint8_t(PatternOf(a, b));
      }
    } else if (IsPackedFormat(name)) {
      add_packed(false, 0, 0);
    } else if (std::sscanf(name.c_str(), "Mono%u", &depth) == 1) {
      AddRawFormat(depth);
    }
  }
  if (formats_.empty()) {
    OSTREL_TRACE_ERROR("%s: pixelformat empty", "initmodel");
    return false;
  }
  // The first listed format is the default unless enum_default is non-zero and equals one of the
  // collected codes.
  record_.defpixelformat = formats_.front();
  if (format->enum_default != 0) {
    for (uint8_t c : formats_)
      if (c == format->enum_default) record_.defpixelformat = c;
  }

  // The record keeps raw pointers to the display name, class, model and resolution table. Changing
  // those members later could leave the pointers dangling.
  display_name_ = CutCharacters(model_, kDisplayNameChars);
  record_.info.name = display_name_.c_str();
  // The class text is empty when its read failed, and the model name then stands in for it.
  record_.cls = cls_.empty() ? model_.c_str() : cls_.c_str();
  record_.restab = restab_.data();

  if (const TLNode* n = FindNode("ExposureTime")) {
    record_.expomin = n->int_min;
    record_.expomax = n->int_max;
    // A default outside the node's range is replaced, here by 10000. Gain falls back to its
    // minimum: with a range of 100 to 500, a default of 50 becomes 100.
    record_.defexpo = (n->int_default < n->int_min || n->int_default > n->int_max) ? 10000 : n->int_default;
  }
  if (const TLNode* n = FindNode("Gain")) {
    record_.gainmin = uint16_t(n->int_min);
    record_.gainmax = uint16_t(n->int_max);
    record_.defgain = (n->int_default < n->int_min || n->int_default > n->int_max) ? record_.gainmin
                                                                                   : uint16_t(n->int_default);
  }
  if (const TLNode* n = FindNode("DenoiseLevel")) {
    record_.defdenoise = uint8_t(n->int_default);
    record_.denoisemax = uint8_t(n->int_max);
  }
  if (const TLNode* n = FindNode("Sharpen")) {
    record_.defusm = uint16_t(n->int_default);
    record_.usmmax = int16_t(n->int_max);
  }
  if (const TLNode* n = FindNode("Heat")) {
    flags |= 0x8000000000ULL;
    record_.heatmax = uint16_t(n->int_max);
    record_.defheat = uint16_t(n->int_default);
  }
  if (const TLNode* n = FindNode("Fan")) {
    flags |= 0x10000;
    record_.info.maxfanspeed = n->int_max;
    record_.deffanspeed = uint16_t(n->int_default);
  }
  if (const TLNode* n = FindNode("TECEnable")) {
    flags |= 0x20080;
    record_.deftec = n->bool_default != 0 ? 1 : 0;
  }
  // Depends on the flag set just above for TECEnable, so this block must stay after it. Target and
  // voltage nodes are ignored without that flag.
  if ((flags & 0x20000) != 0) {
    if (const TLNode* n = FindNode("TECTarget")) {
      record_.deftectarget = int32_t(n->int_default);
      record_.tectargetmin = int32_t(n->int_min);
      record_.tectargetmax = int32_t(n->int_max);
    }
    if (const TLNode* n = FindNode("TecVoltage")) {
      record_.deftecvoltage = uint16_t(n->int_max);
      record_.tecvoltagemax = uint16_t(n->int_max);
      record_.tecvoltagemin = uint16_t(n->int_min);
    }
  }
  if (const TLNode* n = FindNode("ConversionGain")) {
    flags |= 0x4000000;
    for (const std::string& e : n->entry_names)
      if (e == "HDR") flags |= 0x800000000ULL;
    record_.defcg = uint8_t(n->enum_default);
  }
  if (HasNode("LowNoise")) flags |= 0x10000000000ULL;
  // The same flag is set again further down when both multi-ROI nodes exist; either route is
  // enough.
  if (HasNode("OffsetX") || HasNode("OffsetY")) flags |= 0x8;
  if (HasNode("SoftwareTrigger")) flags |= 0x80000;
  if (HasNode("SensorTemperature")) flags |= 0x400;
  if (HasNode("LightSource")) flags |= 0x80000000000ULL;
  if (const TLNode* n = FindNode("IOLine")) {
    flags |= 0x100000;
    record_.info.ioctrol = uint32_t(n->entry_names.size());
  }
  const TLNode* hroi = FindNode("HorizontalMultiROINumber");
  const TLNode* vroi = FindNode("VerticalMultiROINumber");
  if (hroi != nullptr && vroi != nullptr) {
    flags |= 0x8;
    // The count is the product of both directions: 4 horizontal by 2 vertical regions give 8.
    record_.roinum = uint16_t(hroi->int_max * vroi->int_max);
  }
  const TLNode* ae = FindNode("AutoExposureStep");
  // Without the node the delay is 3.
  record_.aedelay = ae != nullptr ? ae->int_value : 3;

  flags |= kAlwaysSet;
  record_.info.maxspeed = 9;
  record_.info.preview = 1;
  record_.defspeed = 9;
  record_.defHdrK = 1;
  record_.defHdrB = 0;

  const TLNode* binning = FindNode("Binning");
  // A single entry offers no choice, so it adds no binning names, and the modes are not looked at
  // either.
  if (binning != nullptr && binning->entry_names.size() > 1) {
    for (const std::string& name : binning->entry_names) {
      if (binning_count_ == kMaxBinningNames) break;
      OSTREL_TRACE("%s: bin[%u] = %s", "initmodel", unsigned(binning_count_), name.c_str());
      // Stores the address of the name inside the parsed description, so the entry list must not
      // change while these pointers are in use.
      binning_[binning_count_++] = &name;
    }
    // Static, because its address is stored in binning_modes_ and must stay valid after this
    // function returns.
    static const std::string kSkip = "Skip";
    const TLNode* modes = FindNode("BinningMode");
    // Modes are listed only if there is more than one; otherwise "Skip" is entered, so a camera
    // with binning names has at least one mode.
    if (modes != nullptr && modes->entry_names.size() > 1) {
      for (const std::string& name : modes->entry_names) {
        if (binning_mode_count_ == kMaxBinningNames) break;
        binning_modes_[binning_mode_count_++] = &name;
      }
    } else {
      binning_modes_[binning_mode_count_++] = &kSkip;
    }
  }
  OSTREL_TRACE("%s: ok", "initmodel");
  return true;
}

// Tests only whether a node exists, not its kind or value, and works on any parsed description.
uint32_t FeatureMask(const TLXml& d) {
  struct Bit { const char* name; uint32_t bit; };
  static constexpr Bit kBits[] = {
      {"SoftwareTriggerAlwaysEnable", 0x2}, {"Sharpen", 0x8}, {"TailLight", 0x10}, {"DenoiseLevel", 0x20},
      {"AntiShutter", 0x100}, {"GlobalReset", 0x400}, {"LowPower", 0x1000}, {"ExpoActiveMode", 0x40000},
      {"ResetSeqTimestamp", 0x800000}, {"MechanicalShutter", 0x2000000}, {"Uptime", 0x4000000},
      {"BitRange", 0x8000000}, {"SequencerMode", 0x10000000}, {"UARTEnable", 0x20000000}};
  uint32_t mask = 0;
  for (const Bit& b : kBits)
    if (d.HasNode(b.name)) mask |= b.bit;
  return mask;
}

// The reverse of the name parsing in InitModel: a code of 2 selects depth 12, which with pattern 1
// gives "BayerRG12" and with the mono pattern "Mono12". HDR names ignore the pattern. Unknown
// codes or patterns give nullopt.
std::optional<std::string> PixelFormatName(uint8_t code, uint8_t pattern) {
  static constexpr const char* kHdr[] = {"HDR8HL", "HDR10HL", "HDR11HL", "HDR12HL", "HDR14HL"};
  if (code >= 14 && code <= 18) return std::string(kHdr[code - 14]);
  static constexpr unsigned kDepths[] = {8, 10, 12, 14, 16};
  unsigned depth = 0;
  if (code <= 4) depth = kDepths[code];
  else if (code == kRaw12Packed) depth = 12;
  else return std::nullopt;
  const char* packed = code == kRaw12Packed ? "Packed" : "";
  if (pattern == kPatternMono) return "Mono" + std::to_string(depth) + packed;
  static constexpr const char* kPairs[] = {"GB", "RG", "BG", "GR"};
  // Mono has been settled above, so 0 to 3 are the valid indexes into kPairs.
  if (pattern > 3) return std::nullopt;
  return std::string("Bayer") + kPairs[pattern] + std::to_string(depth) + packed;
}

// Extracts only the archive's first entry. Every step other than kNone is a failure, and the
// switch just chooses which trace explains it.
bool unzip(std::span<const uint8_t> archive, std::string& out) {
  const zip::EntryResult r = zip::ReadFirstEntry(archive, out);
  switch (r.step) {
    case zip::EntryStep::kNone:
      OSTREL_TRACE("%s: ok, size = %u", "unzip", unsigned(out.size()));
      return true;
    case zip::EntryStep::kOpen:
      OSTREL_TRACE("%s: unzOpen2 failed", "unzip");
      return false;
    case zip::EntryStep::kFirstFile: OSTREL_TRACE("%s: unzGoToFirstFile, ret = %d", "unzip", r.code); break;
    case zip::EntryStep::kFileInfo: OSTREL_TRACE("%s: unzGetCurrentFileInfo, ret = %d", "unzip", r.code); break;
    case zip::EntryStep::kOpenEntry: OSTREL_TRACE("%s: unzOpenCurrentFile, ret = %d", "unzip", r.code); break;
    case zip::EntryStep::kRead: OSTREL_TRACE("%s: unzReadCurrentFile, ret = %d", "unzip", r.code); break;
    case zip::EntryStep::kCheck: OSTREL_TRACE("%s: unzCloseCurrentFile, ret = %d", "unzip", r.code); break;
    case zip::EntryStep::kTooLarge: OSTREL_TRACE("%s: entry too large", "unzip"); break;
    // An empty entry has no trace of its own; the general "failed" line below reports it.
    case zip::EntryStep::kEmpty: break;
  }
  OSTREL_TRACE("%s: failed", "unzip");
  return false;
}

// There is no return value: an empty text means failure, and a file of size 0 looks the same.
void ReadFileText(const char* path, std::string& text) {
  text.clear();
  // The name comes from a device's description address: a device must not make the
  // library wait on a pipe or a device file, or read a file of any size whole.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  // Zeroed so that the size test in the error branch reads 0 when fstat itself failed.
  struct stat st {};
  // The check is made on the open descriptor, so the file measured is the one read, even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || uint64_t(st.st_size) > kMaxDescriptionFile) {
    if (st.st_size > 0 && uint64_t(st.st_size) > kMaxDescriptionFile)
      OSTREL_TRACE_ERROR("%s: %s is larger than %llu bytes", "getxml", path,
                         static_cast<unsigned long long>(kMaxDescriptionFile));
    ::close(fd);
    return;
  }
  text.assign(size_t(st.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    // A read interrupted by a signal is repeated. End of file or any other error leaves the loop
    // with `done` short of the size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  // A file that shrank or failed midway gives no text at all rather than a truncated description.
  // Bytes added after the size was taken are not read.
  if (done != text.size()) text.clear();
}

}  // namespace ostrel
