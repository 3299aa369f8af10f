// One register node of a device description: where a named feature lives in the
// camera's register space and what values it takes. Owned by its description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

enum class TLNodeKind : uint8_t {
  kString = 1,
  kInteger = 2,
  kFloat = 3,
  kCommand = 4,
  kEnumeration = 5,
  kBoolean = 6,
};

inline constexpr uint32_t kLittleEndian = 1;
inline constexpr uint32_t kBigEndian = 0;

struct TLNode {
  std::string name;
  TLNodeKind kind = TLNodeKind::kInteger;
  uint8_t is_unsigned = 0;
  uint32_t byte_order = kBigEndian;  // kLittleEndian, anything else big-endian
  uint32_t address = 0;
  uint32_t length = 0;

  // Integer: maximum, minimum, default, increment and current value.
  uint32_t int_max = 0, int_min = 0, int_default = 0, int_inc = 0, int_value = 0;
  // Float.
  float float_max = 0, float_min = 0, float_default = 0, float_value = 0;
  // Command.
  uint32_t command_value = 0;
  // Enumeration: entries in document order.
  uint32_t enum_value = 0, enum_default = 0;
  std::vector<uint32_t> entry_values;
  std::vector<std::string> entry_names;
  // Boolean.
  uint8_t on_value = 0, off_value = 0, bool_default = 0;

  // The name of the entry of `value`, or null.
  const std::string* EntryName(uint32_t value) const {
    for (size_t i = 0; i < entry_values.size(); ++i)
      if (entry_values[i] == value) return &entry_names[i];
    return nullptr;
  }
};

}  // namespace ostrel
