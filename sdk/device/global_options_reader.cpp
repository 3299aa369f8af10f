#include "device/global_options_reader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string_view>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "ostrel.h"
#include "win/registry_store.h"

namespace ostrel {
namespace {

enum class OptionKind : uint8_t { Unsigned, Signed, Flag };

// One global option: its key, how its value reads, its range (values outside are
// clamped), its trace line (the tag "DllCfg" and the value; none when null) and what
// an accepted value does. `apply` answers whether the line is written.
struct GlobalOptionRow {
  const char* key;
  OptionKind kind;
  int64_t min;
  int64_t max;
  const char* trace;
  bool (*apply)(int64_t value);
};

constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// DisableSIMD and DisableIPP act only on this exact value.
constexpr int64_t kDisableMagic = 0x5E21C7;
// LogLevel's reserved register-trace level.
constexpr uint64_t kRegisterTraceLevel = 0x7A3B91;

// The global options in the order they are read (LogLevel, read before them, has a
// form of its own).
constexpr GlobalOptionRow kGlobalOptions[] = {
    {"LogDefect", OptionKind::Unsigned, 0, kU32Max, "%s: LogDefect = %u",
     [](int64_t v) { if (v != 0) DllputPrivateFlag(kFlagLogDefect, 0); return true; }},
    {"LogLut", OptionKind::Unsigned, 0, kU32Max, "%s: LogLut = %u",
     [](int64_t v) { if (v != 0) DllputPrivateFlag(kFlagLogLut, 0); return true; }},
    {"DisableSIMD", OptionKind::Unsigned, 0, kU32Max, "%s: DisableSIMD",
     [](int64_t v) { if (v != kDisableMagic) return false; DllputPrivateFlag(0, kFlagUseSimd); return true; }},
    {"DisableIPP", OptionKind::Unsigned, 0, kU32Max, "%s: DisableIPP",
     [](int64_t v) { if (v != kDisableMagic) return false; DllputPrivateFlag(0, kFlagUseIpp); return true; }},
    {"IspEnable", OptionKind::Signed, -1, 1, "%s: IspEnable = %d",
     [](int64_t v) { g_options.isp_enable = int32_t(v); return true; }},
    {"CpuLatency", OptionKind::Signed, kI32Min, kI32Max, nullptr,
     [](int64_t v) { g_options.cpu_latency = int32_t(v); return true; }},
    {"CpuPolicy", OptionKind::Unsigned, 0, 2, "%s: CpuPolicy = %u",
     [](int64_t v) { g_options.cpu_policy = uint32_t(v); return true; }},
    {"SetPreciseTimer", OptionKind::Flag, 0, 1, "%s: SetPreciseTimer = %d",
     [](int64_t v) { g_options.set_precise_timer = v != 0; return true; }},
    {"EnableDefect", OptionKind::Flag, 0, 1, "%s: Defect = %d",
     [](int64_t v) { g_options.enable_defect = v != 0; return true; }},
    {"ZeroPadding", OptionKind::Flag, 0, 1, "%s: ZeroPadding = %d",
     [](int64_t v) { g_options.zero_padding = v != 0; return true; }},
    {"SlowUsbGrab", OptionKind::Unsigned, 0, kU32Max, "%s: SlowUsbGrab = %u",
     [](int64_t v) { g_options.slow_usb_grab = uint32_t(v); return true; }},
    {"FrontEnd", OptionKind::Unsigned, 2, 1024, "%s: frontend = %d",
     [](int64_t v) { g_options.front_end = uint32_t(v); return true; }},
    {"BackEnd", OptionKind::Unsigned, 2, 1024, "%s: backend = %d",
     [](int64_t v) { g_options.back_end = uint32_t(v); return true; }},
    {"RealTime", OptionKind::Unsigned, 0, 2, "%s: realtime = %d",
     [](int64_t v) { g_options.real_time = uint32_t(v); return true; }},
    {"IspGamma", OptionKind::Flag, 0, 1, "%s: IspGamma = %d",
     [](int64_t v) { g_options.isp_gamma = v != 0; return true; }},
    {"IspMatrix", OptionKind::Flag, 0, 1, "%s: IspMatrix = %d",
     [](int64_t v) { g_options.isp_matrix = v != 0; return true; }},
    {"IspWB", OptionKind::Flag, 0, 1, "%s: IspWB = %d",
     [](int64_t v) { g_options.isp_wb = v != 0; return true; }},
    {"PipelineMatrix", OptionKind::Flag, 0, 1, "%s: PipelineMatrix = %d",
     [](int64_t v) { g_options.pipeline_matrix = v != 0; return true; }},
    {"PipelineWB", OptionKind::Flag, 0, 1, "%s: PipelineWB = %d",
     [](int64_t v) { g_options.pipeline_wb = v != 0; return true; }},
    {"ThisMatrix", OptionKind::Flag, 0, 1, "%s: ThisMatrix = %d",
     [](int64_t v) { g_options.this_matrix = v != 0; return true; }},
    {"TempTint", OptionKind::Flag, 0, 1, "%s: TempTint = %d",
     [](int64_t v) { g_options.temp_tint = v != 0; return true; }},
    {"FlushTriggerSync", OptionKind::Unsigned, 0, kU32Max, "%s: FlushTriggerSync = %u",
     [](int64_t v) { g_options.flush_trigger_sync = uint32_t(v); return true; }},
    // Applied to the model records once both sources are read (CfgUsbBlockSize traces).
    {"UsbBlockSize", OptionKind::Unsigned, 10, 1000, nullptr,
     [](int64_t v) { g_options.usb_block_size = uint32_t(v); return true; }},
    {"DumpGenTL", OptionKind::Flag, 0, 1, "%s: DumpGenTL = %d",
     [](int64_t v) { v != 0 ? DllputPrivateFlag(kFlagDumpGenTL, 0) : DllputPrivateFlag(0, kFlagDumpGenTL); return true; }},
    {"gigepdrv", OptionKind::Signed, -1, 2, "%s: gigepdrv = %d",
     [](int64_t v) { g_options.gige_pdrv = int32_t(v); return true; }},
    {"GigeBusy", OptionKind::Flag, 0, 1, "%s: GigeBusy = %d",
     [](int64_t v) { g_options.gige_busy = v != 0; return true; }},
    {"SupportWifi", OptionKind::Flag, 0, 1, "%s: SupportWifi = %d",
     [](int64_t v) { g_options.support_wifi = v != 0; return true; }},
    {"GvcpRetry", OptionKind::Unsigned, 2, 8, "%s: GvcpRetry = %hu",
     [](int64_t v) { g_options.gvcp_retry = uint16_t(v); return true; }},
    {"GvcpTimeout", OptionKind::Unsigned, 3, 75, "%s: GvcpTimeout = %hu",
     [](int64_t v) { g_options.gvcp_timeout = uint16_t(v); return true; }},
    {"GvcpResendTrigger", OptionKind::Unsigned, 0, 10, "%s: GvcpResendTrigger = %hu",
     [](int64_t v) { g_options.gvcp_resend_trigger = uint16_t(v); return true; }},
    {"GvspWaitPercent", OptionKind::Unsigned, 0, 100, "%s: GvspWaitPercent = %hu",
     [](int64_t v) { g_options.gvsp_wait_percent = uint16_t(v); return true; }},
    {"GvcpLost", OptionKind::Unsigned, 0, 10000, "%s: GvcpLost = %hu",
     [](int64_t v) { g_options.gvcp_lost.store(uint16_t(v), std::memory_order_relaxed); return true; }},
    {"GvspLost", OptionKind::Unsigned, 0, 10000, "%s: GvspLost = %hu",
     [](int64_t v) { g_options.gvsp_lost.store(uint16_t(v), std::memory_order_relaxed); return true; }},
    {"GigeDebug", OptionKind::Flag, 0, 1, "%s: GigeDebug = %d",
     [](int64_t v) { v != 0 ? DllputPrivateFlag(kFlagGigeDebug, 0) : DllputPrivateFlag(0, kFlagGigeDebug); return true; }},
};

// A whole decimal number, nothing before or after it.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value of one row as read from `value`, before clamping.
std::optional<int64_t> Interpret(OptionKind kind, OptionSource::Kind source, const OptionValue& value) {
  switch (kind) {
    case OptionKind::Unsigned:
      if (value.is_dword) return int64_t(value.dword);
      if (source == OptionSource::Kind::Registry) return std::nullopt;  // REG_SZ: ignored
      if (auto v = ParseDecimal<uint64_t>(value.text))
        return *v > uint64_t(kU32Max) ? kU32Max + 1 : int64_t(*v);  // clamped later
      return std::nullopt;
    case OptionKind::Signed:
      if (value.is_dword) return int64_t(int32_t(value.dword));
      if (source == OptionSource::Kind::Registry) return std::nullopt;
      return ParseDecimal<int64_t>(value.text);
    case OptionKind::Flag:
      if (value.is_dword) return value.dword != 0 ? 1 : 0;
      if (value.text.empty()) return std::nullopt;
      // The options file may hold a number; the registry text counts only as "true".
      if (source == OptionSource::Kind::File)
        if (auto v = ParseDecimal<int64_t>(value.text)) return *v != 0 ? 1 : 0;
      return value.text == "true" ? 1 : 0;
  }
  return std::nullopt;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void ApplyLogLevel(const OptionValue& value) {
  enum class Level { None, Error, Normal, Verbose, Register };
  Level level = Level::None;
  std::optional<uint64_t> number;
  if (value.is_dword) number = value.dword;
  else number = ParseDecimal<uint64_t>(value.text);
  if (number) {
    if (*number == 1) level = Level::Error;
    else if (*number == 2) level = Level::Normal;
    else if (*number == 3 || *number == 4) level = Level::Verbose;
    else if (*number == kRegisterTraceLevel) level = Level::Register;
  } else if (EqualsIgnoringCase(value.text, "error")) {
    level = Level::Error;
  } else if (EqualsIgnoringCase(value.text, "debug")) {
    level = Level::Normal;
  } else if (EqualsIgnoringCase(value.text, "verbose")) {
    level = Level::Verbose;
  } else if (EqualsIgnoringCase(value.text, "0x7a3b91")) {
    level = Level::Register;
  }
  switch (level) {
    case Level::None: break;
    case Level::Error: DllputPrivateFlag(kFlagLevelError, kFlagLevelNormal | kFlagLevelVerbose); break;
    case Level::Normal: DllputPrivateFlag(kFlagLevelNormal, kFlagLevelError | kFlagLevelVerbose); break;
    case Level::Verbose: DllputPrivateFlag(kFlagLevelVerbose, kFlagLevelError | kFlagLevelNormal); break;
    case Level::Register:
      DllputPrivateFlag(kFlagLevelVerbose | kFlagRegisterTrace, kFlagLevelError | kFlagLevelNormal);
      break;
  }
}

}  // namespace

std::optional<OptionValue> PropertyTreeOptions::Get(const char* key) const {
  // Keys are plain names at the top of the file; a dotted path would mean a section.
  const auto child = tree_.get_child_optional(boost::property_tree::ptree::path_type(key, '\0'));
  if (!child) return std::nullopt;
  return OptionValue{false, 0, child->data()};
}

std::optional<OptionValue> RegistryOptions::Get(const char* key) const {
  const std::optional<win::RegValue> value = key_.Query(key);
  if (!value) return std::nullopt;
  if (value->type == win::REG_DWORD) {
    if (value->data.size() != 4) return std::nullopt;
    const uint32_t dword = uint32_t(value->data[0]) | uint32_t(value->data[1]) << 8 |
                           uint32_t(value->data[2]) << 16 | uint32_t(value->data[3]) << 24;
    return OptionValue{true, dword, {}};
  }
  if (value->type == win::REG_SZ) {
    std::string text(value->data.begin(), value->data.end());
    // A stored terminator is not part of the text.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return OptionValue{false, 0, std::move(text)};
  }
  return std::nullopt;
}

void DllCfg(const OptionSource& source) {
  if (const auto level = source.Get("LogLevel")) ApplyLogLevel(*level);
  for (const GlobalOptionRow& row : kGlobalOptions) {
    const std::optional<OptionValue> raw = source.Get(row.key);
    if (!raw) continue;
    std::optional<int64_t> value = Interpret(row.kind, source.kind(), *raw);
    if (!value) continue;
    const int64_t clamped = std::clamp(*value, row.min, row.max);
    if (!row.apply(clamped) || row.trace == nullptr) continue;
    if (row.kind == OptionKind::Unsigned)
      OSTREL_TRACE(row.trace, "DllCfg", unsigned(clamped));
    else
      OSTREL_TRACE(row.trace, "DllCfg", int(clamped));
  }
}

bool ReadOptionsStream(std::istream& in) {
  try {
    boost::property_tree::ptree tree;
    boost::property_tree::ini_parser::read_ini(in, tree);
    DllCfg(PropertyTreeOptions(tree));
    return true;
  } catch (const std::exception& e) {
    OSTREL_TRACE_ERROR("%s: err = %s", "InitDll", e.what());
  } catch (...) {
    OSTREL_TRACE_ERROR("%s: err = %s", "InitDll", "unknown");
  }
  return false;
}

bool ReadOptionsFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  return ReadOptionsStream(in);
}

bool ReadRegistryOptions() {
  const std::optional<win::RegistryKey> key = win::RegistryKey::Open(win::Hive::LocalMachine, "SYSTEM");
  if (!key) return false;
  DllCfg(RegistryOptions(*key));
  return true;
}

}  // namespace ostrel
