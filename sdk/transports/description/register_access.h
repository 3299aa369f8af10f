// Register access through description nodes: the port a transport offers, the
// encoding of values into register images, and the node- and feature-level reads
// and writes the camera parts call by feature name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "description/tl_node.h"
#include "win/hresult.h"

namespace ostrel {

class TLXml;

// A register window. `length` is in and out: bytes wanted (or offered), bytes
// delivered (or accepted). Negative answers are failures.
using PortRead = std::function<HRESULT(uint32_t address, void* buffer, size_t& length)>;
using PortWrite = std::function<HRESULT(uint32_t address, const void* data, size_t& length)>;

// Text registers longer than this are refused: their length is device data.
inline constexpr uint32_t kMaxTextRegister = 64 * 1024;

// How a value widens to 64 bits before it is encoded.
enum class Extension : uint8_t { kZero, kSign, kNone };

// The register image of `value` for a node of `length` bytes (1, 2, 4 or 8) in
// `byte_order`; false for any other length.
bool EncodeRegister(uint64_t value, uint32_t length, uint32_t byte_order, uint8_t out[8]);
// The value of a register image: lengths 1, 2, 4 zero-extended, 8 its low 32 bits;
// false for any other length.
bool DecodeRegister(const uint8_t* image, uint32_t length, uint32_t byte_order, uint32_t& value);

// Node-level writes; the value is already widened as its member says.
HRESULT WriteIntegral(const PortWrite& port, const TLNode& node, uint64_t value, uint32_t offset = 0);
inline HRESULT WriteIntegral(const PortWrite& port, const TLNode& node, int32_t value, uint32_t offset) {
  return WriteIntegral(port, node, uint64_t(int64_t(value)), offset);
}

// Node-level reads (no description: 0x8000FFFF; no node: 0x80004001).
HRESULT TLReadIntegral(const PortRead& port, const TLXml* description, std::string_view name,
                       uint32_t* value, uint32_t offset = 0);
HRESULT TLReadIntegral(const PortRead& port, const TLXml* description, std::string_view name,
                       int32_t* value, uint32_t offset);
// Reads a text register; on failure the text keeps `length` zero characters (the
// caller tells a failed read by the answer).
HRESULT TLReadString(const PortRead& port, std::string& text, uint32_t address, uint32_t length);

// The feature-level operations over one camera description and its port, plus the
// optional device module of a frame grabber whose geometry writes are mirrored.
struct FeaturePort {
  const TLXml* description = nullptr;
  PortRead read;
  PortWrite write;
  const TLXml* module_description = nullptr;  // mirror target, or null
  PortWrite module_write;

  HRESULT WriteIntegral64(std::string_view name, uint64_t value) const;
  HRESULT WriteIntegral32(std::string_view name, int32_t value, uint32_t offset = 0) const;
  HRESULT WriteIntegralU32(std::string_view name, uint32_t value, uint32_t offset = 0) const;
  HRESULT WriteIntegral16(std::string_view name, uint16_t value) const;
  HRESULT WriteIntegral8(std::string_view name, uint8_t value) const;
  HRESULT WriteBool(std::string_view name, bool on) const;
  HRESULT WriteEnum(std::string_view name, std::string_view entry) const;
  HRESULT WriteCommand(std::string_view name) const;
  HRESULT WriteData(std::string_view name, const void* data, uint32_t length) const;
  // Reads up to `size` bytes of "UART"; the count read, or a failure.
  HRESULT ReadData(void* buffer, uint16_t size) const;
  HRESULT ReadInt(std::string_view name, uint32_t* value) const;
  HRESULT ReadInt(std::string_view name, int32_t* value) const;

 private:
  HRESULT WriteIntegralAt(const char* tag, std::string_view name, uint64_t value, uint32_t offset) const;
  const TLNode* NodeOfKind(const char* tag, std::string_view name, TLNodeKind kind, HRESULT& answer) const;
};

// "PixelFormat", "Width" and "Height": the writes a frame grabber's module repeats.
bool IsGeometryFeature(std::string_view name);

}  // namespace ostrel
