#include "base/sensor_bases/c2630.h"

#include "base/usb/c2630_protocol.h"

namespace ostrel {

HRESULT C2630::bLegacyInit(uint8_t step) { return bLegacyInit2630(*this, step); }
bool C2630::OnGrabPacket(GrabPlan& plan, uint32_t index) { return OnGrabPacket2630(plan, index); }
HRESULT C2630::bLegacyFini() { return bLegacyFini2630(*this); }
HRESULT C2630::bCheckSelf() { return bCheckSelf2630(*this); }
HRESULT C2630::bCheckCRC() { return bCheckCRC2630(*this); }
HRESULT C2630::SendChallenge(const uint8_t* bytes, uint32_t length) { return SendChallenge2630(*this, bytes, length); }

}  // namespace ostrel
