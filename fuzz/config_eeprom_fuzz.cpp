// A device storage image holding (or not) a configuration block at address 0: the
// block reader, then a write-back of whatever was read and a second read of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/config/implcfg.h"
#include "win/hresult.h"

namespace {

class ImageStorage : public ostrel::ConfigStorage {
 public:
  explicit ImageStorage(std::vector<uint8_t> image) : bytes_(std::move(image)) {}
  int32_t read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override {
    if (address >= bytes_.size()) return E_INVALIDARG;
    const size_t n = std::min<size_t>(length, bytes_.size() - address);
    std::memcpy(buffer, bytes_.data() + address, n);
    return int32_t(n);
  }
  int32_t write_EEPROM(uint32_t address, const uint8_t* data, uint32_t length) override {
    if (size_t(address) + length > bytes_.size()) return E_INVALIDARG;
    std::memcpy(bytes_.data() + address, data, length);
    return int32_t(length);
  }
  int32_t StorageSize() override { return int32_t(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageStorage storage(std::vector<uint8_t>(data, data + size));
  ostrel::Implcfg cfg("M", "eeprom");
  cfg.init_eeprom(storage);
  (void)cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220);
  (void)cfg.CfgGetIntInRange("WhiteBalanceTemp", 6503, 2000, 15000);
  (void)cfg.CfgGetBlob("pgt");

  ImageStorage copy(std::vector<uint8_t>(0x20000, 0xFF));
  if (cfg.dump_to_eeprom(copy, 0) > 0) {
    ostrel::Implcfg again("M", "eeprom");
    again.init_eeprom(copy);
    // What was written whole must read back with the same values.
    if (again.CfgGetInt("WhiteBalanceTemp", -1) != cfg.CfgGetInt("WhiteBalanceTemp", -1)) __builtin_trap();
  }
  return 0;
}
