/*
 * Builds a camera's register description as one XML text, together with the initial register bytes
 * and a map from feature name to address. WriteDescription takes a Writer through the features in
 * a fixed order; a feature takes the next address from a rising counter, adds its element to the
 * shared body and, if it has a starting value, stores the bytes. The order of the calls therefore
 * decides the addresses. The outer XML is put around the body only after the last feature.
 */
#include "pcisim/description_writer.h"

#include <stdexcept>

namespace pcisim {
namespace {

constexpr uint32_t kFirstAddress = 0x10000;
constexpr uint32_t kTextLength = 64;

class Writer {
 public:
  explicit Writer(WrittenDescription& out) : out_(out) {}

  // The value is padded with zero bytes to 64, or cut there if longer, so the contents match the
  // declared length. A value of 64 or more characters has no terminating zero.
  void Text(const std::string& name, const std::string& value) {
    const uint32_t a = Next(kTextLength);
    Element({.tag = "StringReg", .name = name, .address = a, .length = kTextLength, .children = ""});
    std::vector<uint8_t> bytes(value.begin(), value.end());
    bytes.resize(kTextLength, 0);
    out_.registers[a] = bytes;
  }

  void Integer(const std::string& name, uint32_t value, const std::string& children = "") {
    const uint32_t a = Next(4);
    Element({.tag = "IntReg", .name = name, .address = a, .length = 4, .children = children});
    Store(a, value);
  }

  // The value goes into the XML only; no initial register contents are stored for a command.
  void Command(const std::string& name, uint32_t value = 1) {
    const uint32_t a = Next(4);
    Element({.tag = "Command", .name = name, .address = a, .length = 4,
             .children = "<CommandValue>" + std::to_string(value) + "</CommandValue>"});
  }

  void Boolean(const std::string& name) {
    const uint32_t a = Next(4);
    Element({.tag = "Boolean", .name = name, .address = a, .length = 4,
             .children = "<OnValue>1</OnValue><OffValue>0</OffValue>"});
  }

  void Enumeration(const std::string& name, const std::vector<std::string>& entries, uint32_t current = 0) {
    // An empty list leaves the feature out altogether: no element and no address, so AddressOf
    // throws for its name. A camera without binning is described this way.
    if (entries.empty()) return;
    const uint32_t a = Next(4);
    std::string children;
    for (size_t i = 0; i < entries.size(); ++i)
      children += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    children += "<Value>" + std::to_string(current) + "</Value>";
    Element({.tag = "Enumeration", .name = name, .address = a, .length = 4, .children = children});
    Store(a, current);
  }

  // A later element of the same name replaces the earlier address in the map, while both stay in
  // the XML.
  void Element(const FeatureElement& f) {
    body_ += ElementXml(f);
    out_.addresses[f.name] = f.address;
  }

  // Lowest byte first, to match the LittleEndian default the elements declare: 640 (0x280) is
  // stored as 80 02 00 00.
  void Store(uint32_t address, uint32_t value) {
    out_.registers[address] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  }

  // Steps are rounded up to a multiple of eight: a 4-byte integer uses 8 addresses, a text 64.
  // After the six texts SensorWidth therefore lands at 0x10180.
  uint32_t Next(uint32_t length) {
    const uint32_t a = next_;
    next_ += (length + 7) & ~7u;
    return a;
  }
  void Reserve(uint32_t address) { next_ = std::max(next_, address + 8); }

  std::string body_;

 private:
  WrittenDescription& out_;
  uint32_t next_ = kFirstAddress;
};

std::string Range(uint32_t min, uint32_t max, uint32_t inc = 1) {
  return "<Min>" + std::to_string(min) + "</Min><Max>" + std::to_string(max) + "</Max><Inc>" +
         std::to_string(inc) + "</Inc>";
}

}  // namespace

uint32_t WrittenDescription::AddressOf(const std::string& name) const {
  auto it = addresses.find(name);
  if (it == addresses.end()) throw std::out_of_range("no feature " + name);
  return it->second;
}

std::string ElementXml(const FeatureElement& f) {
  std::string x = "<" + f.tag + " Name=\"" + f.name + "\">";
  // Float and FloatReg get neither a register nor a byte order, so their children must carry all
  // they need.
  if (f.tag != "Float" && f.tag != "FloatReg") {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", f.address);
    x += std::string("<Address>") + address + "</Address><Length>" + std::to_string(f.length) + "</Length>";
  }
  if (f.tag != "StringReg" && f.tag != "String" && f.tag != "Float" && f.tag != "FloatReg")
    x += "<Endianess>" + f.endianess + "</Endianess>";
  x += f.children + "</" + f.tag + ">";
  return x;
}

WrittenDescription WriteDescription(const CameraDescription& c) {
  WrittenDescription out;
  Writer w(out);
  w.Text("DeviceModelName", c.model);
  w.Text("ClsName", c.cls);
  w.Text("FPGAVersion", c.fpga_version);
  w.Text("HardwareVersion", c.hardware_version);
  w.Text("DeviceID", c.device_id);
  w.Text("ProductionDate", c.production_date);
  w.Integer("SensorWidth", c.sensor_width);
  w.Integer("SensorHeight", c.sensor_height);
  w.Enumeration("SensorType", {"ProgressiveCMOS", "GlobalShutterCMOS"});
  w.Enumeration("PixelFormat", c.pixel_formats);
  if (c.standard_features) {
    w.Integer("Width", c.sensor_width, Range(8, c.sensor_width, 2));
    w.Integer("Height", c.sensor_height, Range(2, c.sensor_height, 2));
    w.Integer("OffsetX", 0, Range(0, c.sensor_width, 2));
    w.Integer("OffsetY", 0, Range(0, c.sensor_height, 2));
    w.Command("ROIEnable");
    w.Integer("ExposureTime", 10000, Range(10, 10000000));
    w.Integer("Gain", 100, Range(100, 5000));
    w.Integer("AcquisitionFrameRate", 30, Range(1, 240));
    w.Integer("MaxFrameRate", 240, Range(1, 240));
    w.Integer("MinFrameRate", 1, Range(1, 240));
    w.Integer("BlackLevel", 0, Range(0, 255));
    w.Integer("SensorTemperature", 250, Range(0, 1000));
    w.Boolean("TriggerMode");
    w.Boolean("SoftwareTriggerAlwaysEnable");
    w.Integer("BurstCounter", 1, Range(1, 65535));
    w.Command("SoftwareTrigger");
    w.Command("DeviceReset");
    w.Enumeration("TriggerSource", {"Line0", "Line1", "Software"});
  }
  w.Enumeration("Binning", c.binning);
  w.Enumeration("BinningMode", c.binning_modes);
  w.Enumeration("ConversionGain", c.conversion_gains);
  // Extras keep the address they bring and get no initial contents here.
  for (const FeatureElement& f : c.extra) {
    w.Reserve(f.address);
    w.Element(f);
  }
  out.xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RegisterDescription ModelName=\"" + c.model +
            "\"><Category Name=\"Root\"><pFeature>DeviceControl</pFeature></Category><Group Name=\"All\">" +
            w.body_ + "</Group></RegisterDescription>\n";
  return out;
}

}  // namespace pcisim
