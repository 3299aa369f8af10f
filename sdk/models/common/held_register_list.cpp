/*
 * Binds the held register walk to the camera's own CMOS register write, answering the walk's
 * result.
 */
#include "models/common/held_register_list.h"

#include "base/sensor_bases/ccmos.h"

namespace ostrel::models::cmos_a {

HRESULT WriteHeldList(CCmos& sensor, std::span<const uint16_t> pairs) {
  return WriteHeldRows(pairs, [&sensor](uint16_t reg, uint16_t value) { return sensor.CmosRegWrite(reg, value); });
}

}  // namespace ostrel::models::cmos_a
