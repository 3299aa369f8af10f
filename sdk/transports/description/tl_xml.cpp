/*
 * Turns a camera's XML description into a table of typed register nodes that can be looked up by
 * name. The constructor bounds the nesting, parses the text and walks the elements below
 * RegisterDescription. Each named element is matched against a feature table that fixes its kind,
 * and CheckNode fills in its address, length, limits and defaults. A node that fails a check is
 * dropped alone, whereas an exception from a malformed number ends the whole parse, so status must
 * be looked at before the nodes are used.
 */
#include "description/tl_xml.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "base/log/trace_log.h"
#include "description/tl_xml_tree.h"

namespace ostrel {
namespace {

using K = TLNodeKind;

struct FeatureKind {
  const char* name;
  TLNodeKind kind;
};

// Used when the low byte of the table argument is not zero. PixelFormat, Width, Height and
// DeviceTapGeometry also stand in the device table with the same kinds.
constexpr std::array<FeatureKind, 4> kModuleFeatureKinds{{
    {"PixelFormat", K::kEnumeration},
    {"Width", K::kInteger},
    {"Height", K::kInteger},
    {"DeviceTapGeometry", K::kEnumeration},
}};

// The size must equal the number of rows. A size left too large would add rows with a null name,
// which the comparison in FeatureKindOf would then read.
constexpr std::array<FeatureKind, 115> kDeviceFeatureKinds{{
    {"DeviceModelName", K::kString}, {"ClsName", K::kString}, {"DeviceID", K::kString},
    {"DeviceUserID", K::kString}, {"FPGAVersion", K::kString}, {"HardwareVersion", K::kString},
    {"ProductionDate", K::kString},
    {"Uptime", K::kInteger}, {"SensorWidth", K::kInteger}, {"SensorHeight", K::kInteger},
    {"WidthMax", K::kInteger}, {"HeightMax", K::kInteger}, {"BitRange", K::kInteger},
    {"Width", K::kInteger}, {"Height", K::kInteger}, {"OffsetX", K::kInteger},
    {"OffsetY", K::kInteger}, {"ExposureTime", K::kInteger}, {"Gain", K::kInteger},
    {"BlackLevel", K::kInteger}, {"Heat", K::kInteger}, {"Fan", K::kInteger},
    {"TECTarget", K::kInteger}, {"TecVoltage", K::kInteger}, {"Sharpen", K::kInteger},
    {"DenoiseLevel", K::kInteger}, {"PowerConsumption", K::kInteger},
    {"LightSource", K::kInteger}, {"SensorTemperature", K::kInteger},
    {"ChamberTemperature", K::kInteger}, {"ChamberHumidity", K::kInteger},
    {"HorizontalMultiROINumber", K::kInteger}, {"HorizontalMultiROISelector", K::kInteger},
    {"HorizontalMultiROIOffset", K::kInteger}, {"HorizontalMultiROIWidth", K::kInteger},
    {"VerticalMultiROINumber", K::kInteger}, {"VerticalMultiROISelector", K::kInteger},
    {"VerticalMultiROIOffset", K::kInteger}, {"VerticalMultiROIHeight", K::kInteger},
    {"AcquisitionFrameRate", K::kInteger}, {"MaxFrameRate", K::kInteger},
    {"MinFrameRate", K::kInteger}, {"DebouncerTime", K::kInteger},
    {"TriggerDelay", K::kInteger}, {"SoftwareTriggerDelay", K::kInteger},
    {"BurstCounter", K::kInteger}, {"CounterValue", K::kInteger}, {"PWMFreq", K::kInteger},
    {"PWMDutyRatio", K::kInteger}, {"StrobeDelayTime", K::kInteger},
    {"StrobeDuration", K::kInteger}, {"UserValue", K::kInteger},
    {"UARTBaudrate", K::kInteger}, {"ExpoStartLine", K::kInteger},
    {"ExpoEndLine", K::kInteger}, {"OutputCounterValue", K::kInteger},
    {"UserPulseHigh", K::kInteger}, {"UserPulseLow", K::kInteger},
    {"UserPulseNumber", K::kInteger}, {"ExternalTriggerNumber", K::kInteger},
    {"DebouncerTriggerNumber", K::kInteger}, {"EffectiveTriggerNumber", K::kInteger},
    {"AutoExposureStep", K::kInteger}, {"ActualExposureTime", K::kInteger},
    {"SequencerNumber", K::kInteger}, {"SequencerSelector", K::kInteger},
    {"SequencerExposureTime", K::kInteger}, {"SequencerGain", K::kInteger},
    {"MultiROIInc", K::kInteger}, {"SequencerInc", K::kInteger}, {"IOInc", K::kInteger},
    {"PhysicalPixelWidth", K::kFloat}, {"PhysicalPixelHeight", K::kFloat},
    {"AcquisitionStart", K::kCommand}, {"AcquisitionStop", K::kCommand},
    {"DeviceReset", K::kCommand}, {"ROIEnable", K::kCommand},
    {"SoftwareTrigger", K::kCommand}, {"ResetCounter", K::kCommand},
    {"SensorType", K::kEnumeration}, {"PixelFormat", K::kEnumeration},
    {"Binning", K::kEnumeration}, {"BinningMode", K::kEnumeration},
    {"ConversionGain", K::kEnumeration}, {"ResetSeqTimestamp", K::kEnumeration},
    {"IOLine", K::kEnumeration}, {"SupportedMode", K::kEnumeration},
    {"GPIODir", K::kEnumeration}, {"IOFormat", K::kEnumeration},
    {"InputActivation", K::kEnumeration}, {"TriggerSource", K::kEnumeration},
    {"CounterSource", K::kEnumeration}, {"PWMSource", K::kEnumeration},
    {"OutputMode", K::kEnumeration}, {"StrobeDelayMode", K::kEnumeration},
    {"UARTLineMode", K::kEnumeration}, {"ExpoActiveMode", K::kEnumeration},
    {"ExpoEvtActiveMode", K::kEnumeration}, {"InputState", K::kEnumeration},
    {"DeviceTapGeometry", K::kEnumeration},
    {"TECEnable", K::kBoolean}, {"MechanicalShutter", K::kBoolean}, {"LowNoise", K::kBoolean},
    {"LowPower", K::kBoolean}, {"DenoiseEnable", K::kBoolean}, {"RealTime", K::kBoolean},
    {"TailLight", K::kBoolean}, {"AntiShutter", K::kBoolean}, {"GlobalReset", K::kBoolean},
    {"TriggerMode", K::kBoolean}, {"SoftwareTriggerAlwaysEnable", K::kBoolean},
    {"OutputInverter", K::kBoolean}, {"UARTEnable", K::kBoolean}, {"OutputPause", K::kBoolean},
    {"SequencerMode", K::kBoolean},
}};

// The element tags each kind accepts; every other tag is a container.
bool TagMatchesKind(std::string_view tag, TLNodeKind kind) {
  // A known name under a tag of another kind is not converted: the constructor logs it and drops
  // the element.
  switch (kind) {
    case K::kString: return tag == "StringReg" || tag == "String";
    case K::kInteger: return tag == "Integer" || tag == "IntReg";
    case K::kFloat: return tag == "Float" || tag == "FloatReg";
    case K::kCommand: return tag == "Command";
    case K::kEnumeration: return tag == "Enumeration";
    case K::kBoolean: return tag == "Boolean";
  }
  return false;
}

// Register addresses: C strtoul with base detection; anything but a whole number that
// fits 32 bits fails the parse.
uint32_t ParseAddress(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10.
  const unsigned long v = std::strtoul(begin, &end, 0);
  while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  // strtoul accepts a minus sign and wraps the result, hence the separate search for one. The
  // comparison with 0xFFFFFFFF matters where unsigned long has 64 bits, since ERANGE is not raised
  // there for a value just above 32 bits.
  if (end == begin || *end != '\0' || errno == ERANGE || v > 0xFFFFFFFFul ||
      text.find('-') != std::string::npos) {
    throw std::invalid_argument("bad address: " + text);
  }
  return uint32_t(v);
}

// Limits, entry values and defaults: base detection, 0 for text that is no number.
uint32_t LooseNumber(const std::string& text) {
  // Reads up to the first character that does not fit and never throws: "12abc" gives 12.
  return uint32_t(std::strtoul(text.c_str(), nullptr, 0));
}

// Strict counterpart of LooseNumber: "0x10" or other text that is not decimal throws, which ends
// the parse of the whole description. "010" is 10 here, not 8.
uint32_t Decimal(const tree::Ptree& node) { return node.get_value<uint32_t>(); }

using tree::Ptree;

// Runs once for the feature's own element and again for a pValue target. Addresses accumulate over
// both calls, while a Length, Endianess or Sign found later replaces the earlier one.
void ReadRegisterPart(TLNode& node, const Ptree& root, const Ptree& element, bool replace) {
  if (auto a = element.get_child_optional("Address")) node.address += ParseAddress(a->data());
  // Adds the value of another feature as an offset: Address 0x100 with a pAddress feature of value
  // 0x20 gives 0x120. A reference that leads to no value adds nothing.
  if (auto p = element.get_child_optional("pAddress")) {
    if (const Ptree* value = tree::FeatureValue(root, p->data())) node.address += ParseAddress(value->data());
  }
  const TLNodeKind k = node.kind;
  // A float takes only its address from here, so its length stays 0 and is not checked later
  // either.
  if (k == K::kFloat) return;
  if (auto l = element.get_child_optional("Length")) node.length = Decimal(*l);
  if (k == K::kString) return;
  // Any other text keeps the order already set.
  if (auto e = element.get_child_optional("Endianess")) {
    if (e->data() == "BigEndian") node.byte_order = kBigEndian;
    else if (e->data() == "LittleEndian") node.byte_order = kLittleEndian;
  }
  // Only the exact text "Signed" makes the value signed.
  if (auto s = element.get_child_optional("Sign")) node.is_unsigned = s->data() == "Signed" ? 0 : 1;
  (void)replace;
}

uint32_t DefaultOf(const Ptree& root, const std::string& name) {
  // Defaults are not part of the element but a feature of their own: the default of Gain is the
  // value of GainDef. The result 0 can mean a default of 0 or none at all.
  const Ptree* value = tree::FeatureValue(root, name + "Def");
  return value != nullptr ? LooseNumber(value->data()) : 0;
}

// Builds the node of a known feature; false when it is invalid (logged, dropped).
bool CheckNode(TLNode& node, const Ptree& root, const Ptree& element) {
  // These presets must come before the register part is read, because the description may override
  // them. Text and float nodes keep the big-endian default of TLNode.
  const TLNodeKind k = node.kind;
  if (k == K::kInteger || k == K::kCommand || k == K::kEnumeration || k == K::kBoolean) {
    node.is_unsigned = 1;
    node.byte_order = kLittleEndian;
  }
  if (k == K::kBoolean) node.on_value = 1;
  ReadRegisterPart(node, root, element, false);

  switch (k) {
    case K::kInteger:
      // Value and Inc must be decimal or the parse ends, while Max and Min also take hexadecimal
      // and fall back to 0.
      if (auto v = element.get_child_optional("Value")) node.int_value = Decimal(*v);
      if (auto v = element.get_child_optional("Max")) node.int_max = LooseNumber(v->data());
      if (auto v = element.get_child_optional("Min")) node.int_min = LooseNumber(v->data());
      if (auto v = element.get_child_optional("Inc")) node.int_inc = Decimal(*v);
      node.int_default = DefaultOf(root, node.name);
      break;
    case K::kFloat: {
      if (auto v = element.get_child_optional("Value")) node.float_value = v->get_value<float>();
      if (auto v = element.get_child_optional("Max")) node.float_max = float(std::atof(v->data().c_str()));
      if (auto v = element.get_child_optional("Min")) node.float_min = float(std::atof(v->data().c_str()));
      if (const Ptree* d = tree::FeatureValue(root, node.name + "Def"))
        node.float_default = float(std::atof(d->data().c_str()));
      break;
    }
    case K::kCommand:
      if (auto v = element.get_child_optional("CommandValue")) node.command_value = Decimal(*v);
      break;
    case K::kEnumeration:
      for (const auto& [tag, child] : element) {
        if (tag != "EnumEntry") continue;
        auto name = child.get_optional<std::string>("<xmlattr>.Name");
        auto value = child.get_child_optional("Value");
        // An entry lacking either part is skipped whole. Names and values are pushed together, so
        // that one index fits both vectors, which EntryName relies on.
        if (!name || !value) continue;
        node.entry_names.push_back(*name);
        node.entry_values.push_back(LooseNumber(value->data()));
      }
      if (!node.entry_values.empty()) {
        const Ptree* d = tree::FeatureValue(root, node.name + "Def");
        // Without a Def feature the first entry is the default, as 0 need not be the value of any
        // entry. That is why DefaultOf is not used here.
        node.enum_default = d != nullptr ? LooseNumber(d->data()) : node.entry_values.front();
        if (auto v = element.get_child_optional("Value")) node.enum_value = Decimal(*v);
      }
      break;
    case K::kBoolean:
      if (auto v = element.get_child_optional("OnValue")) node.on_value = uint8_t(LooseNumber(v->data()));
      if (auto v = element.get_child_optional("OffValue")) node.off_value = uint8_t(LooseNumber(v->data()));
      node.bool_default = uint8_t(DefaultOf(root, node.name));
      break;
    case K::kString:
      break;
  }

  // A pValue redirects the register part to another element; addresses add up.
  if (auto p = element.get_child_optional("pValue")) {
    // Only address, length, byte order and sign come from the target; limits and entries stay
    // those of the feature. With Address 0x10 here and 0x200 in the target the node ends at 0x210.
    // A pValue inside the target is not followed, so references in a circle cannot loop.
    if (const Ptree* target = tree::FindNodeElement(root, p->data())) ReadRegisterPart(node, root, *target, true);
  }

  // The length is judged only now because the pValue target may have supplied it.
  switch (k) {
    case K::kString:
      if (node.length == 0) {
        OSTREL_TRACE("%s: %s, zero length", "checkNode", node.name.c_str());
        return false;
      }
      return true;
    case K::kFloat:
      return true;
    default:
      // A number without a length counts as a 4-byte register, whereas text has no such fallback
      // and is refused above. A length of 3, for example, drops the node.
      if (node.length == 0) node.length = 4;
      if (node.length != 1 && node.length != 2 && node.length != 4 && node.length != 8) {
        OSTREL_TRACE("%s: %s, bad length", "checkNode", node.name.c_str());
        return false;
      }
      if (k == K::kEnumeration && node.entry_values.empty()) {
        OSTREL_TRACE("%s: %s, enum empty", "checkNode", node.name.c_str());
        return false;
      }
      return true;
  }
}

// The XML reader and the walks recurse once per nesting level; a description
// nested deeper than any real one is refused before it can exhaust the stack.
constexpr int kMaxNesting = 256;

// Counts open tags in the raw text without building anything. For "<a><b/></a>" the depth goes to
// 1, stays there for the self-closing tag and returns to 0. A depth of 256 passes, 257 is refused.
bool NestsTooDeep(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<' || i + 1 >= text.size()) continue;
    const char next = text[i + 1];
    if (next == '/') {
      --depth;
    } else if (next != '?' && next != '!') {
      const size_t close = text.find('>', i);
      // A tag that never closes ends the count, and the XML reader is left to judge the text.
      if (close == std::string_view::npos) break;
      if (text[close - 1] != '/' && ++depth > kMaxNesting) return true;
      i = close;
    }
  }
  return false;
}

}  // namespace

uint8_t FeatureKindOf(std::string_view name, uint32_t table) {
  auto find = [&](const auto& kinds) -> uint8_t {
    for (const FeatureKind& f : kinds)
      if (name == f.name) return uint8_t(f.kind);
    // Free to mean "unknown", since the kinds start at 1.
    return 0;
  };
  // Only the low byte selects: 0x100 still means the device table.
  return (table & 0xFF) != 0 ? find(kModuleFeatureKinds) : find(kDeviceFeatureKinds);
}

TLXml::TLXml(std::string_view text, uint32_t table) : table_(table) {
  try {
    // Must come before read_xml, which is itself recursive. The throw is caught below like any
    // other parse error.
    if (NestsTooDeep(text)) throw std::length_error("nesting too deep");
    Ptree document;
    std::istringstream in{std::string(text)};
    boost::property_tree::read_xml(in, document);
    OSTREL_TRACE("%s: read xml ok", "TLXml");
    auto root = document.get_child_optional("RegisterDescription");
    // Without the expected root the status keeps its initial value, just as after an exception.
    if (!root) return;
    tree::WalkNodes(*root, [&](const std::string& tag, const Ptree& element) {
      auto name = element.get_optional<std::string>("<xmlattr>.Name");
      // The returns in this callback skip one element and do not end the walk, so unknown features
      // do no harm to the rest.
      if (!name) return;
      const uint8_t kind = FeatureKindOf(*name, table_);
      if (kind == 0) return;
      if (!TagMatchesKind(tag, TLNodeKind(kind))) {
        OSTREL_TRACE("%s: type mismatch, %s", "parse", name->c_str());
        return;
      }
      TLNode node;
      node.name = *name;
      node.kind = TLNodeKind(kind);
      // The first valid node of a name wins and later duplicates are ignored. An invalid one is
      // never stored, so it does not block a valid one further on.
      if (CheckNode(node, *root, element)) nodes_.try_emplace(node.name, std::move(node));
    });
    OSTREL_TRACE("%s: parse ok, %u", "TLXml", unsigned(nodes_.size()));
    // Set last, so success means that the walk reached its end.
    status_ = S_OK;
  } catch (const std::exception& e) {
    // Nothing leaves the constructor. Nodes stored before the exception stay in the table, so
    // finding a node does not prove that the parse succeeded.
    OSTREL_TRACE("%s: ex = %s", "TLXml", e.what());
  } catch (...) {
    OSTREL_TRACE("%s: ex = %s", "TLXml", "unknown");
  }
}

// Null covers a feature that is absent, has the wrong tag or failed CheckNode. The pointer leads
// into this object's own table and must not outlive it.
const TLNode* TLXml::FindNode(std::string_view name) const {
  auto it = nodes_.find(name);
  return it != nodes_.end() ? &it->second : nullptr;
}

}  // namespace ostrel
