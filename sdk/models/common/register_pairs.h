// Register lists sent as the camera's bulk pair request (0xDA): the (register, value)
// of each triple, for the bodies whose writes go out as pairs.
#pragma once

#include <vector>

#include "base/usb/vendor_request.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::group3 {

inline HRESULT SendRegisterPairs(CUsb& usb, const HwList& list) {
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return bWriteRegBulk(&usb, uint32_t(pairs.size() * 2), pairs.data());
}

}  // namespace ostrel::models::group3
