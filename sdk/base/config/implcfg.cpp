#include "base/config/implcfg.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "base/config/config_block.h"
#include "base/config/config_value_text.h"
#include "base/log/global_options.h"
#include "base/log/library_info.h"
#include "base/log/trace_log.h"

namespace ostrel {
namespace {

constexpr uint32_t kMaxTime = 10000000;
constexpr uint16_t kAeMaxGainMin = 100;
constexpr uint16_t kAeMaxGainMax = 5000;

CfgTree::path_type TreePath(std::string_view key) { return CfgTree::path_type(std::string(key), '.'); }

// Unlike std::clamp, defined for any bounds: below `low` gives `low`, else above
// `high` gives `high`.
template <typename T>
T ClampTo(T value, T low, T high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int32_t PackLevels(const uint8_t* levels) {
  return int32_t(uint32_t(levels[0]) | uint32_t(levels[1]) << 8 | uint32_t(levels[2]) << 16 |
                 uint32_t(levels[3]) << 24);
}

bool EndsWithJson(const std::string& path) {
  constexpr std::string_view kSuffix = ".json";
  if (path.size() < kSuffix.size()) return false;
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    char c = path[path.size() - kSuffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}

// The source kind as a log character (no source shows as a blank, not a NUL that
// would cut the line).
char KindChar(char kind) { return kind != 0 ? kind : ' '; }

// Renders the tree as JSON or INI into `path`; a failure is logged under `tag`.
bool WriteTreeFile(const CfgTree& tree, const std::string& path, bool json, const char* tag) {
  try {
    // Rendered whole before the file is touched: a tree without this text form
    // must not leave a truncated file behind.
    const std::string text = json ? RenderJson(tree) : RenderIni(tree);
    if (!WriteWholeFile(path, text)) throw std::runtime_error("cannot write " + path);
    return true;
  } catch (const std::exception& e) {
    OSTREL_TRACE("%s: ex = %s", tag, e.what());
  } catch (...) {
    OSTREL_TRACE("%s: ex = %s", tag, "unknown");
  }
  return false;
}

}  // namespace

Implcfg::Implcfg(std::string_view model_name, std::string_view params)
    : temptint(g_options.temp_tint),
      gigebusy(g_options.gige_busy),
      gigepdrv(g_options.gige_pdrv),
      isp(g_options.isp_enable),
      cpulatency(g_options.cpu_latency) {
  try {
    model_name_ = model_name;
    if (!params.empty()) parse(params);
    if ((PrivateFlag() & kFlagSlowDevice) == 0) OpenSource();
  } catch (...) {
    // Only allocation can fail here; the camera then runs without a source.
    tree_.reset();
    registry_.reset();
  }
}

Implcfg::~Implcfg() = default;

void Implcfg::OpenSource() {
  switch (source_kind_) {
    case 'e':
      OSTREL_TRACE("%s: %c, %s", "Implcfg", source_kind_, source_arg_.c_str());
      tree_ = std::make_unique<CfgTree>();  // filled by init_eeprom
      break;
    case 'i':
    case 'j':
      OSTREL_TRACE("%s: %c, %s", "Implcfg", source_kind_, source_arg_.c_str());
      if (!source_arg_.empty()) {
        tree_ = std::make_unique<CfgTree>();
        CfgFile(source_arg_, source_kind_, *tree_);
      }
      break;
    case 'r': {
      OSTREL_TRACE("%s: %c, %s", "Implcfg", source_kind_, source_arg_.c_str());
      std::string path = source_arg_;
      if (path.empty()) {
        const std::string app = AppName();
        path = std::string("Software\\") + kMakerName + '\\' + (app.empty() ? "capi" : app) + '\\' +
               model_name_;
      }
      registry_ = win::RegistryKey::Create(win::Hive::CurrentUser, path);
      if (registry_) tree_ = std::make_unique<CfgTree>();
      break;
    }
    default:
      break;
  }
}

std::optional<uint32_t> Implcfg::SourceAddress() const {
  if (source_arg_.empty()) return 0;
  // Addresses with bit 31 set reach the absolute storage (the name record among
  // others), never meant for the configuration block.
  const auto address = ParseStoredNumber<int32_t>(source_arg_);
  if (!address || *address < 0) return std::nullopt;
  return uint32_t(*address);
}

template <typename T, typename FromDword>
std::optional<T> Implcfg::LookUp(std::string_view key, FromDword from_dword) {
  if (!tree_) return std::nullopt;
  try {
    if (const auto text = tree_->get_optional<std::string>(TreePath(key))) {
      if (const auto value = ParseStoredNumber<T>(*text)) return value;
    }
    if (registry_) {
      if (const auto dword = registry_->QueryDword(key)) {
        const T value = from_dword(*dword);
        tree_->put(TreePath(key), StoredNumberText(value));
        return value;
      }
    }
  } catch (...) {
  }
  return std::nullopt;
}

void Implcfg::PutText(std::string_view key, const std::string& text) {
  if (!tree_) return;
  try {
    tree_->put(TreePath(key), text);
  } catch (...) {
  }
}

uint32_t Implcfg::CfgGetUInt(std::string_view key, uint32_t def) {
  return LookUp<uint32_t>(key, [](uint32_t dword) { return dword; }).value_or(def);
}

uint16_t Implcfg::CfgGetUShort(std::string_view key, uint16_t def, uint16_t min, uint16_t max) {
  const auto value =
      LookUp<uint16_t>(key, [&](uint32_t dword) { return uint16_t(ClampTo<uint32_t>(dword, min, max)); });
  return value ? ClampTo(*value, min, max) : def;
}

uint8_t Implcfg::CfgGetByte(std::string_view key, uint8_t def, uint8_t min, uint8_t max) {
  const auto value =
      LookUp<uint8_t>(key, [&](uint32_t dword) { return uint8_t(ClampTo<uint32_t>(dword, min, max)); });
  return value ? ClampTo(*value, min, max) : def;
}

int32_t Implcfg::CfgGetIntInRange(std::string_view key, int32_t def, int32_t min, int32_t max) {
  const auto clamp = [&](uint32_t v) { return int32_t(ClampTo(v, uint32_t(min), uint32_t(max))); };
  const auto value = LookUp<int32_t>(key, clamp);
  return value ? clamp(uint32_t(*value)) : def;
}

bool Implcfg::CfgGetIntChecked(std::string_view key, int32_t& out, int32_t min, int32_t max) {
  const auto value = LookUp<int32_t>(key, [](uint32_t dword) { return int32_t(dword); });
  if (!value || *value < min || *value > max) return false;
  out = *value;
  return true;
}

bool Implcfg::CfgGetAeMaxGain(uint16_t& out) {
  // Read unnarrowed so that a stored 65636 is not taken for 100.
  const auto value = LookUp<uint32_t>("AeMaxGain", [](uint32_t dword) { return dword; });
  if (!value || *value < kAeMaxGainMin || *value > kAeMaxGainMax) return false;
  out = uint16_t(*value);
  return true;
}

std::vector<uint8_t> Implcfg::CfgGetBlob(std::string_view key) {
  if (!tree_) return {};
  try {
    if (const auto text = tree_->get_optional<std::string>(TreePath(key))) {
      if (auto bytes = DecodeBlob(*text)) return std::move(*bytes);
    }
    if (registry_) {
      if (auto value = registry_->Query(key)) {
        tree_->put(TreePath(key), EncodeBlob(value->data.data(), value->data.size()));
        return std::move(value->data);
      }
    }
  } catch (...) {
  }
  return {};
}

int32_t Implcfg::CfgGetIntSigned(std::string_view key, int32_t def, int32_t min, int32_t max) {
  const auto value = LookUp<int32_t>(key, [&](uint32_t dword) { return ClampTo(int32_t(dword), min, max); });
  return value ? ClampTo(*value, min, max) : def;
}

uint32_t Implcfg::CfgGetUIntInRange(std::string_view key, uint32_t def, uint32_t min, uint32_t max) {
  const auto value = LookUp<uint32_t>(key, [&](uint32_t dword) { return ClampTo(dword, min, max); });
  return value ? ClampTo(*value, min, max) : def;
}

int32_t Implcfg::CfgGetInt(std::string_view key, int32_t def) {
  return LookUp<int32_t>(key, [](uint32_t dword) { return int32_t(dword); }).value_or(def);
}

uint32_t Implcfg::CfgGetTime(std::string_view key, uint32_t def) {
  return CfgGetUIntInRange(key, def, 0, kMaxTime);
}

void Implcfg::CfgPutUInt(std::string_view key, uint32_t value) { PutText(key, StoredNumberText(value)); }
void Implcfg::CfgPutUShort(std::string_view key, uint16_t value) { PutText(key, StoredNumberText(value)); }
void Implcfg::CfgPutByte(std::string_view key, uint8_t value) { PutText(key, StoredNumberText(value)); }
void Implcfg::CfgPutInt(std::string_view key, int32_t value) { PutText(key, StoredNumberText(value)); }

void Implcfg::CfgPutBlob(std::string_view key, const uint8_t* bytes, size_t length) {
  if (bytes == nullptr && length != 0) return;
  if (!tree_) return;
  try {
    PutText(key, EncodeBlob(bytes, length));
  } catch (...) {
  }
}

namespace {

std::string PreciseKey(uint32_t resolution, uint8_t format) {
  char key[32];
  std::snprintf(key, sizeof key, "Precise%hhu%u", format, resolution);
  return key;
}

}  // namespace

void Implcfg::CfgGetPrecise(uint32_t& value, uint32_t resolution, uint8_t format) {
  value = CfgGetUInt(PreciseKey(resolution, format), value);
}

void Implcfg::CfgPutPrecise(uint32_t value, uint32_t resolution, uint8_t format) {
  CfgPutUInt(PreciseKey(resolution, format), value);
}

void Implcfg::CfgPutLevelRange(uint16_t mode, const uint8_t* low, const uint8_t* high) {
  CfgPutUShort("LevelRange", mode);
  if (low != nullptr && high != nullptr) {
    CfgPutInt("LevelRangeLow", PackLevels(low));
    CfgPutInt("LevelRangeHigh", PackLevels(high));
  }
}

void Implcfg::init_eeprom(ConfigStorage& storage) {
  if (!tree_ || source_kind_ != 'e') return;
  try {
    const auto address = SourceAddress();
    if (!address || *address > UINT32_MAX - kCfgBlockHeaderSize) {
      OSTREL_TRACE_ERROR("%s: bad address, %s", "init_eeprom", source_arg_.c_str());
      return;
    }
    OSTREL_TRACE("%s: addr = %u", "init_eeprom", *address);
    std::array<uint8_t, kCfgBlockHeaderSize> header_bytes{};
    const int32_t read = storage.read_EEPROM(*address, header_bytes.data(), kCfgBlockHeaderSize);
    const auto header =
        read >= int32_t(kCfgBlockHeaderSize) ? ParseCfgBlockHeader(header_bytes) : std::nullopt;
    if (!header) {
      OSTREL_TRACE_ERROR("%s: bad header, hr = %d", "init_eeprom", read);
      return;
    }
    OSTREL_TRACE("%s: inlen = %u, outlen = %u", "init_eeprom", header->text_length, header->body_length);
    if (!CfgBlockLengthsValid(*header)) return;
    std::vector<uint8_t> body(header->body_length);
    if (storage.read_EEPROM(*address + kCfgBlockHeaderSize, body.data(), header->body_length) <
        int32_t(header->body_length)) {
      return;
    }
    const auto text = DecompressCfgBody(body, header->text_length);
    CfgStr(text ? *text : std::string(), 'i', *tree_);
  } catch (...) {
    // Allocation only; the tree keeps what it had.
  }
}

HRESULT Implcfg::dump(ConfigStorage& storage) {
  OSTREL_TRACE("%s: %c, %s", "dump", KindChar(source_kind_), source_arg_.c_str());
  if (!tree_) return E_INVALIDARG;
  if (source_kind_ == 'e') return dump_to_eeprom(storage, -1);
  if (registry_) {
    bool all_written = true;
    try {
      // Full dotted names, so nested sections come back through the getters.
      ForEachStoredValue(*tree_, [&](const std::string& key, const std::string& value) {
        if (value.front() == 'x') {
          if (const auto bytes = DecodeBlob(value)) all_written &= registry_->SetBinary(key, *bytes);
        } else if (const auto number = ParseStoredNumber<int32_t>(value)) {
          all_written &= registry_->SetDword(key, uint32_t(*number));
        } else if (const auto unsigned_number = ParseStoredNumber<uint32_t>(value)) {
          all_written &= registry_->SetDword(key, *unsigned_number);
        }
      });
    } catch (...) {
      all_written = false;
    }
    return all_written ? S_OK : E_FAIL;
  }
  if ((source_kind_ == 'i' || source_kind_ == 'j') && !source_arg_.empty()) {
    return WriteTreeFile(*tree_, source_arg_, source_kind_ == 'j', "dump") ? S_OK : E_INVALIDARG;
  }
  return E_INVALIDARG;
}

HRESULT Implcfg::dump_to_file(const std::string& path) {
  OSTREL_TRACE("%s: %s", "dump_to_file", path.c_str());
  if (!tree_) return E_INVALIDARG;
  return WriteTreeFile(*tree_, path, EndsWithJson(path), "dump_to_file") ? S_OK : E_FAIL;
}

HRESULT Implcfg::dump_to_eeprom(ConfigStorage& storage, int32_t address) {
  try {
    std::string text;
    try {
      if (tree_) text = RenderIni(*tree_);
    } catch (const std::exception& e) {
      OSTREL_TRACE("%s: ex = %s", "dump_to_eeprom", e.what());
      return E_FAIL;
    }
    if (text.empty()) return E_FAIL;
    if (text.size() >= kCfgBlockLengthLimit) {
      OSTREL_TRACE_ERROR("%s: too long, inlen = %zu", "dump_to_eeprom", text.size());
      return E_FAIL;
    }
    std::optional<uint32_t> target;
    if (address == -1) {
      target = SourceAddress();
    } else if (address >= 0) {
      target = uint32_t(address);
    }
    if (!target) return E_INVALIDARG;

    const auto block = BuildCfgBlock(text);
    if (!block) return E_FAIL;
    const size_t body_length = block->size() - kCfgBlockHeaderSize;
    if (body_length >= kCfgBlockLengthLimit) {
      OSTREL_TRACE_ERROR("%s: too long, inlen = %zu, outlen = %zu", "dump_to_eeprom", text.size(),
                         body_length);
      return E_FAIL;
    }
    const int32_t size = storage.StorageSize();
    if (size < 0) return size;
    if (uint64_t(*target) + block->size() > uint64_t(size)) {
      OSTREL_TRACE_ERROR("%s: no room, addr = %u, len = %zu, size = %d", "dump_to_eeprom", *target,
                         block->size(), size);
      return E_INVALIDARG;
    }
    const int32_t written = storage.write_EEPROM(*target, block->data(), uint32_t(block->size()));
    if (written >= 0 && size_t(written) < block->size()) return E_FAIL;  // a partial block is no block
    return written;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace ostrel
