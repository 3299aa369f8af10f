// Per-camera configuration: a few switches set by the camera identifier's parameter
// text, and the camera's persistent settings read and written by dotted key.
//
// The settings come from at most one source, chosen by the parameter text for the
// object's whole life: a block in the camera's device storage ('e'), an INI file
// ('i'), a JSON file ('j') or a registry key under HKEY_CURRENT_USER ('r'). Without
// a source every getter answers its default and every putter does nothing. Putters
// change only the in-memory tree; `dump` writes it back to the source.
//
// Owned by the camera object. It takes no lock: the camera object serialises every
// call (open, option changes, start, close). Nothing here throws to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config/config_storage.h"
#include "base/config/config_tree.h"
#include "win/hresult.h"
#include "win/registry_store.h"

namespace ostrel {

class Implcfg {
 public:
  // `model_name`: the model's name (UTF-8). `params`: the ';'-separated items of
  // the camera identifier (only the first 4095 bytes are used).
  Implcfg(std::string_view model_name, std::string_view params);
  ~Implcfg();
  Implcfg(const Implcfg&) = delete;
  Implcfg& operator=(const Implcfg&) = delete;

  // Typed getters: the tree's value, else a REG_DWORD of the registry source (which
  // is then stored into the tree), else the default (never clamped).
  uint32_t CfgGetUInt(std::string_view key, uint32_t def);
  uint16_t CfgGetUShort(std::string_view key, uint16_t def, uint16_t min, uint16_t max);
  uint8_t CfgGetByte(std::string_view key, uint8_t def, uint8_t min, uint8_t max);
  // Clamped with unsigned comparison: min 0, max -1 accepts everything, and a
  // negative value is above any non-negative max.
  int32_t CfgGetIntInRange(std::string_view key, int32_t def, int32_t min, int32_t max);
  // True and `out` set when a value exists with min <= value <= max; else false
  // and `out` untouched.
  bool CfgGetIntChecked(std::string_view key, int32_t& out, int32_t min, int32_t max);
  // "AeMaxGain" when it exists and lies in 100..5000.
  bool CfgGetAeMaxGain(uint16_t& out);
  std::vector<uint8_t> CfgGetBlob(std::string_view key);
  int32_t CfgGetIntSigned(std::string_view key, int32_t def, int32_t min, int32_t max);
  uint32_t CfgGetUIntInRange(std::string_view key, uint32_t def, uint32_t min, uint32_t max);
  int32_t CfgGetInt(std::string_view key, int32_t def);
  // Clamped to 0..10 000 000.
  uint32_t CfgGetTime(std::string_view key, uint32_t def);

  void CfgPutUInt(std::string_view key, uint32_t value);
  void CfgPutUShort(std::string_view key, uint16_t value);
  void CfgPutByte(std::string_view key, uint8_t value);
  void CfgPutInt(std::string_view key, int32_t value);
  void CfgPutBlob(std::string_view key, const uint8_t* bytes, size_t length);

  // "Precise<format><resolution>": the precise frame-rate value per pixel format
  // code and resolution index; `value` keeps its content when nothing is stored.
  void CfgGetPrecise(uint32_t& value, uint32_t resolution, uint8_t format);
  void CfgPutPrecise(uint32_t value, uint32_t resolution, uint8_t format);

  // "LevelRange" = mode and, when both level sets (four bytes each) are given,
  // "LevelRangeLow"/"LevelRangeHigh" with channel 0 in the lowest byte.
  void CfgPutLevelRange(uint16_t mode, const uint8_t* low, const uint8_t* high);

  // Loads the device-storage block into the tree (source 'e' only); once, at the
  // camera's first open.
  void init_eeprom(ConfigStorage& storage);
  // Writes the tree back to its source.
  HRESULT dump(ConfigStorage& storage);
  // Writes the tree to a file: JSON when `path` ends in ".json" (any case), else INI.
  HRESULT dump_to_file(const std::string& path);
  // Writes the tree as a block at `address` of the device storage; -1 takes the
  // source's address.
  HRESULT dump_to_eeprom(ConfigStorage& storage, int32_t address);

  const std::string& model_name() const { return model_name_; }
  const std::string& source_arg() const { return source_arg_; }
  char source_kind() const { return source_kind_; }
  bool has_tree() const { return tree_ != nullptr; }

  // Per-camera switches. raw and isp are changed by the camera options while the
  // camera is stopped, and read by the frame threads only while it runs.
  bool temptint;      // white balance by temperature and tint (else by RGB gains)
  bool ae = true;     // auto exposure on at start
  bool raw = false;   // frames bypass the image pipeline
  bool god = false;
  bool disableaf = false;  // do not create the lens controller
  bool gigebusy;
  int32_t gigepdrv;   // network packet-driver choice
  int32_t isp;        // camera-side ISP: 1 on, -1 off, other: on unless raw
  int32_t cpulatency;
  int32_t usbblocksize = 100;  // percent of the model's USB transfer size

 private:
  void parse(std::string_view params);
  void OpenSource();
  void ParseItem(std::string_view item);
  void ParseSwitchItem(std::string_view key, std::string_view value);
  // The address held by the source argument (decimal, 0 when empty); nullopt when
  // it is no address of the user area.
  std::optional<uint32_t> SourceAddress() const;

  template <typename T, typename FromDword>
  std::optional<T> LookUp(std::string_view key, FromDword from_dword);
  void PutText(std::string_view key, const std::string& text);

  std::string model_name_;
  std::string source_arg_;
  char source_kind_ = 0;  // 0 none, 'e', 'i', 'j', 'r'
  std::unique_ptr<CfgTree> tree_;
  std::optional<win::RegistryKey> registry_;
};

}  // namespace ostrel
