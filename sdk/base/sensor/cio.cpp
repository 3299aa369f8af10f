/*
 * Fallback bodies that touch none of their arguments, so a null buffer or `out` still yields
 * E_NOTIMPL.
 */
#include "base/sensor/cio.h"

namespace ostrel {

HRESULT CIo::IoControl(uint32_t, uint32_t, int32_t, int32_t*) { return E_NOTIMPL; }
HRESULT CIo::SetTriggerSourceStored(uint8_t) { return E_NOTIMPL; }
int32_t CIo::UartWrite(const uint8_t*, uint16_t) { return E_NOTIMPL; }
int32_t CIo::UartRead(uint8_t*, uint16_t) { return E_NOTIMPL; }

}  // namespace ostrel
