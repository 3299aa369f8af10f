// A parsed device description (a register description in XML): the nodes of the
// features the library knows, keyed by feature name. Built once, read-only after.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "description/tl_node.h"
#include "win/hresult.h"

namespace ostrel {

// Which feature table a description keeps.
inline constexpr uint32_t kDeviceFeatures = 0;  // a camera's description
inline constexpr uint32_t kModuleFeatures = 1;  // a frame grabber's device module

// The kind a known feature must have, or 0 when the table does not list the name.
uint8_t FeatureKindOf(std::string_view name, uint32_t table);

class TLXml {
 public:
  // Parses `text`; never throws. The outcome is in status().
  TLXml(std::string_view text, uint32_t table);
  virtual ~TLXml() = default;
  TLXml(const TLXml&) = delete;
  TLXml& operator=(const TLXml&) = delete;

  HRESULT status() const { return status_; }
  const TLNode* FindNode(std::string_view name) const;
  bool HasNode(std::string_view name) const { return FindNode(name) != nullptr; }
  const std::map<std::string, TLNode, std::less<>>& nodes() const { return nodes_; }

 protected:
  HRESULT status_ = E_FAIL;

 private:
  uint32_t table_;
  std::map<std::string, TLNode, std::less<>> nodes_;
};

}  // namespace ostrel
