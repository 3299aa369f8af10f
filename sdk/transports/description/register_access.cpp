/*
 * Turns feature names into register transfers: a name is looked up in a camera description, the
 * value is laid out in the node's length and byte order, and the image goes through a port
 * callback. A null description answers E_UNEXPECTED, a missing node E_NOTIMPL, a wrong kind or
 * length E_INVALIDARG, and a port failure is passed on unchanged. An integral transfer succeeds
 * only if the port moved exactly the node's length. Integral and enumeration writes of geometry
 * features go to the camera first and, once that succeeded, to the grabber's module as well.
 */
#include "description/register_access.h"

#include <cinttypes>
#include <cstring>

#include "base/log/trace_log.h"
#include "description/tl_xml.h"

namespace ostrel {

// Any order other than kLittleEndian is laid out big-endian. Bits above the length are dropped
// without an error, so 0x1FF in one byte becomes 0xFF.
bool EncodeRegister(uint64_t value, uint32_t length, uint32_t byte_order, uint8_t out[8]) {
  if (length != 1 && length != 2 && length != 4 && length != 8) return false;
  for (uint32_t i = 0; i < length; ++i) {
    // For 0x1234 in two bytes, big-endian shifts by 8 then 0 and gives 12 34, while little-endian
    // shifts by 0 then 8 and gives 34 12.
    const uint32_t shift = byte_order == kLittleEndian ? 8 * i : 8 * (length - 1 - i);
    out[i] = uint8_t(value >> shift);
  }
  return true;
}

// Leaves `value` untouched when the length is refused. The sum is built in 64 bits because an
// 8-byte image needs shifts up to 56, which a 32-bit value could not take.
bool DecodeRegister(const uint8_t* image, uint32_t length, uint32_t byte_order, uint32_t& value) {
  if (length != 1 && length != 2 && length != 4 && length != 8) return false;
  uint64_t v = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t shift = byte_order == kLittleEndian ? 8 * i : 8 * (length - 1 - i);
    v |= uint64_t(image[i]) << shift;
  }
  value = uint32_t(v);
  return true;
}

HRESULT WriteIntegral(const PortWrite& port, const TLNode& node, uint64_t value, uint32_t offset) {
  uint8_t image[8] = {};
  // Encoding comes before the port call, so a node with a length such as 3 fails without any
  // transfer.
  if (!EncodeRegister(value, node.length, node.byte_order, image)) return E_INVALIDARG;
  const uint32_t address = node.address + offset;
  size_t length = node.length;
  const HRESULT hr = port(address, image, length);
  const auto v = static_cast<unsigned long long>(value);
  if (hr < 0) {
    OSTREL_TRACE("%s: %s, hr = 0x%08x, val = %llu, addr = 0x%08x", "WriteIntegral", node.name.c_str(),
                 unsigned(hr), v, address);
    return hr;
  }
  // The port has overwritten `length` with the count it accepted. A successful answer with a
  // different count still fails below, because part of a register image is not a valid value.
  if (length == node.length) {
    OSTREL_TRACE("%s: %s, ok, val = %llu, addr = 0x%08x", "WriteIntegral", node.name.c_str(), v, address);
    return S_OK;
  }
  OSTREL_TRACE("%s: %s, outlen = %u, inlen = %u, val = %llu, addr = 0x%08x", "WriteIntegral",
               node.name.c_str(), unsigned(length), node.length, v, address);
  return HRESULT(0x800700EAu);
}

namespace {

// Shared by both TLReadIntegral overloads. `value` is written only by the final decode, so it
// keeps its content on every failure.
HRESULT ReadNode(const PortRead& port, const TLXml* description, std::string_view name, uint32_t& value,
                 uint32_t offset) {
  if (description == nullptr) return E_UNEXPECTED;
  const TLNode* node = description->FindNode(name);
  if (node == nullptr) return E_NOTIMPL;
  uint8_t image[8] = {};
  // Integral registers are 1 to 8 bytes; a Float or String node read as an integer
  // is refused before any port access instead of overrunning the image.
  if (node->length > sizeof image) return E_INVALIDARG;
  size_t length = node->length;
  const HRESULT hr = port(node->address + offset, image, length);
  if (hr < 0) {
    OSTREL_TRACE("%s: %s, hr = 0x%08x", "TLReadIntegral", node->name.c_str(), unsigned(hr));
    return hr;
  }
  if (length != node->length) {
    OSTREL_TRACE("%s: %s, outlen = %u, length = %u", "TLReadIntegral", node->name.c_str(), unsigned(length),
                 node->length);
    return HRESULT(0x800700EAu);
  }
  // A length such as 3 passes the size check above and is refused here, after the port has been
  // read.
  return DecodeRegister(image, node->length, node->byte_order, value) ? S_OK : E_INVALIDARG;
}

}  // namespace

// A null `value` is accepted: the register is still read and the answer tells whether that worked.
HRESULT TLReadIntegral(const PortRead& port, const TLXml* description, std::string_view name, uint32_t* value,
                       uint32_t offset) {
  uint32_t v = 0;
  const HRESULT hr = ReadNode(port, description, name, v, offset);
  if (hr >= 0 && value != nullptr) *value = v;
  return hr;
}

// The 32 bits are reinterpreted, not sign-extended from the register's width: a 4-byte FF FF FF FF
// reads as -1, but a 2-byte FF FF reads as 65535.
HRESULT TLReadIntegral(const PortRead& port, const TLXml* description, std::string_view name, int32_t* value,
                       uint32_t offset) {
  uint32_t v = 0;
  const HRESULT hr = ReadNode(port, description, name, v, offset);
  if (hr >= 0 && value != nullptr) *value = int32_t(v);
  return hr;
}

HRESULT TLReadString(const PortRead& port, std::string& text, uint32_t address, uint32_t length) {
  if (length > kMaxTextRegister) {
    OSTREL_TRACE_ERROR("%s: addr = 0x%08x, length = %u, too long", "TLReadString", address, length);
    text.clear();
    return E_INVALIDARG;
  }
  // The port writes straight into the string, so it must have its full size before the call.
  text.assign(length, '\0');
  size_t got = length;
  const HRESULT hr = port(address, text.data(), got);
  if (hr < 0) {
    OSTREL_TRACE("%s: addr = 0x%08x, hr = 0x%08x", "TLReadString", address, unsigned(hr));
    return hr;
  }
  // A short delivery is a success for text, unlike for integers. The string is first cut to the
  // delivered bytes and then at the first zero, so "abc" padded to 16 bytes comes back with size
  // 3.
  if (got < text.size()) text.resize(got);
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return S_OK;
}

bool IsGeometryFeature(std::string_view name) {
  return name == "PixelFormat" || name == "Width" || name == "Height";
}

// Common path of the WriteIntegral members, which differ only in how they widen the value to 64
// bits. `tag` is used only in the trace for a missing node.
HRESULT FeaturePort::WriteIntegralAt(const char* tag, std::string_view name, uint64_t value,
                                     uint32_t offset) const {
  if (description == nullptr) return E_UNEXPECTED;
  const TLNode* node = description->FindNode(name);
  if (node == nullptr) {
    OSTREL_TRACE("%s: notimpl, %.*s", tag, int(name.size()), name.data());
    return E_NOTIMPL;
  }
  HRESULT hr = WriteIntegral(write, *node, value, offset);
  if (hr >= 0 && module_description != nullptr && IsGeometryFeature(name)) {
    // The module has its own node for the name, so address, length and byte order may differ from
    // the camera's. If this second step fails, its failure is returned although the camera already
    // holds the new value.
    const TLNode* mirror = module_description->FindNode(name);
    if (mirror == nullptr) {
      OSTREL_TRACE("%s: notimpl, %.*s", tag, int(name.size()), name.data());
      return E_NOTIMPL;
    }
    hr = WriteIntegral(module_write, *mirror, value, offset);
  }
  return hr;
}

HRESULT FeaturePort::WriteIntegral64(std::string_view name, uint64_t value) const {
  return WriteIntegralAt("TLWriteIntegral", name, value, 0);
}
// Sign-extends, so -1 fills an 8-byte register with FF bytes. WriteIntegralU32 zero-extends, and
// 0xFFFFFFFF there leaves the upper four bytes zero.
HRESULT FeaturePort::WriteIntegral32(std::string_view name, int32_t value, uint32_t offset) const {
  return WriteIntegralAt("TLWriteIntegral", name, uint64_t(int64_t(value)), offset);
}
HRESULT FeaturePort::WriteIntegralU32(std::string_view name, uint32_t value, uint32_t offset) const {
  return WriteIntegralAt("TLWriteIntegral", name, value, offset);
}
HRESULT FeaturePort::WriteIntegral16(std::string_view name, uint16_t value) const {
  return WriteIntegralAt("TLWriteIntegral", name, value, 0);
}
HRESULT FeaturePort::WriteIntegral8(std::string_view name, uint8_t value) const {
  return WriteIntegralAt("TLWriteIntegral", name, value, 0);
}

// The node a kind-checked write goes to, or the answer when there is none.
const TLNode* FeaturePort::NodeOfKind(const char* tag, std::string_view name, TLNodeKind kind, HRESULT& answer) const {
  // `answer` is a failure exactly when the returned node is null, so callers test the pointer and
  // pass `answer` on.
  answer = S_OK;
  if (description == nullptr) {
    answer = E_UNEXPECTED;
    return nullptr;
  }
  const TLNode* node = description->FindNode(name);
  if (node == nullptr) {
    OSTREL_TRACE("%s: notimpl, %.*s", tag, int(name.size()), name.data());
    answer = E_NOTIMPL;
  } else if (node->kind != kind) {
    OSTREL_TRACE("%s: invalidarg, %.*s", tag, int(name.size()), name.data());
    answer = E_INVALIDARG;
    node = nullptr;
  }
  return node;
}

HRESULT FeaturePort::WriteBool(std::string_view name, bool on) const {
  HRESULT answer;
  const TLNode* node = NodeOfKind("TLWriteBool", name, TLNodeKind::kBoolean, answer);
  return node == nullptr ? answer : WriteIntegral(write, *node, uint64_t(on ? node->on_value : node->off_value));
}

// The entry is resolved separately in each description, so camera and module may use different
// values for the same entry name. Names are compared exactly, including case.
HRESULT FeaturePort::WriteEnum(std::string_view name, std::string_view entry) const {
  if (description == nullptr) return E_UNEXPECTED;
  auto write_on = [&](const TLXml& on, const PortWrite& port) -> HRESULT {
    const TLNode* node = on.FindNode(name);
    if (node == nullptr) {
      OSTREL_TRACE("%s: notimpl, %.*s", "TLWriteEnum", int(name.size()), name.data());
      return E_NOTIMPL;
    }
    if (node->kind == TLNodeKind::kEnumeration) {
      // The first matching entry is written. A node of another kind and an unknown entry both fall
      // through to E_INVALIDARG without touching the port.
      for (size_t i = 0; i < node->entry_names.size(); ++i)
        if (node->entry_names[i] == entry) return WriteIntegral(port, *node, uint64_t(node->entry_values[i]));
    }
    OSTREL_TRACE("%s: invalidarg, %.*s", "TLWriteEnum", int(name.size()), name.data());
    return E_INVALIDARG;
  };
  HRESULT hr = write_on(*description, write);
  if (hr >= 0 && module_description != nullptr && IsGeometryFeature(name))
    hr = write_on(*module_description, module_write);
  return hr;
}

HRESULT FeaturePort::WriteCommand(std::string_view name) const {
  HRESULT answer;
  const TLNode* node = NodeOfKind("TLWriteCommand", name, TLNodeKind::kCommand, answer);
  return node == nullptr ? answer : WriteIntegral(write, *node, uint64_t(node->command_value));
}

// Sends the caller's bytes as they are: the node supplies only the address, and its length and
// byte order are not applied.
HRESULT FeaturePort::WriteData(std::string_view name, const void* data, uint32_t length) const {
  if (description == nullptr) return E_UNEXPECTED;
  const TLNode* node = description->FindNode(name);
  if (node == nullptr) return E_NOTIMPL;
  size_t done = length;
  const HRESULT hr = write(node->address, data, done);
  if (hr < 0) {
    OSTREL_TRACE("%s: %s, hr = 0x%08x, length = %u, addr = 0x%08x", "TLWriteData", node->name.c_str(),
                 unsigned(hr), length, node->address);
    return hr;
  }
  if (done == length) {
    OSTREL_TRACE("%s: %s, ok, length = %u, addr = 0x%08x", "TLWriteData", node->name.c_str(), length,
                 node->address);
    return S_OK;
  }
  OSTREL_TRACE("%s: %s, outlen = %u, length = %u, addr = 0x%08x", "TLWriteData", node->name.c_str(),
               unsigned(done), length, node->address);
  return HRESULT(0x800700EAu);
}

HRESULT FeaturePort::ReadData(void* buffer, uint16_t size) const {
  if (description == nullptr) return E_UNEXPECTED;
  const TLNode* node = description->FindNode("UART");
  if (node == nullptr) return E_NOTIMPL;
  size_t got = size;
  const HRESULT hr = read(node->address, buffer, got);
  if (hr < 0) {
    OSTREL_TRACE("%s: %s, hr = 0x%08x", "TLReadData", "UART", unsigned(hr));
    return hr;
  }
  // Success carries the byte count in the HRESULT, so fewer bytes than asked, even 0, is not an
  // error. The clamp keeps the count within 65535 and therefore non-negative.
  return HRESULT(got > size ? size : got);
}

// Unlike TLReadIntegral, a null pointer is refused here before the port is read.
HRESULT FeaturePort::ReadInt(std::string_view name, uint32_t* value) const {
  if (value == nullptr) return E_POINTER;
  return TLReadIntegral(read, description, name, value, 0);
}

HRESULT FeaturePort::ReadInt(std::string_view name, int32_t* value) const {
  if (value == nullptr) return E_POINTER;
  return TLReadIntegral(read, description, name, value, 0);
}

}  // namespace ostrel
