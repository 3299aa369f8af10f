// C2630: the CMOS sensor base with the older start-up and framing protocol. Its
// legacy steps, packet check, open-time check and challenge are those of
// c2630_protocol.h.
#pragma once

#include "base/sensor_bases/ccmos.h"

namespace ostrel {

class C2630 : public CCmos {
 public:
  using CCmos::CCmos;
  ~C2630() override = default;

  HRESULT bLegacyInit(uint8_t step) override;                            // 140
  bool OnGrabPacket(GrabPlan& plan, uint32_t index) override;            // 145
  HRESULT bLegacyFini() override;                                        // 148
  HRESULT bCheckSelf() override;                                         // 149
  HRESULT bCheckCRC() override;                                          // 150
  HRESULT SendChallenge(const uint8_t* bytes, uint32_t length) override; // 151
};

}  // namespace ostrel
