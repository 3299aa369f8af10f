/*
 * Supplies the CCooledC18 camera's sensor and frame row and the two controls it adds to the shared
 * group3 driver: a mode number is turned into an ordered register list and written out, and the
 * shutter state goes straight to 0x3900.
 */
#include "models/cooled_c/swir_fpga.h"

#include "models/common/group_c_frame_rows.h"

namespace ostrel::models::cooled_c {

// The frame part is looked up by class name and dereferenced, so that name must exist in the frame
// table.
const group3::Cm2909Row kC18{.frame = *FrameRowOf("CCooledC18"),
                             .model = {.width = 1280,
                                       .height = 1024,
                                       .line_bound = {.width_add = 37, .add = 699},
                                       .cap_88000 = false,
                                       .fan_levels = false,
                                       .gate_at_start = false,
                                       .sequencer_off_writes = 2}};

HwList SwirFpgaFpncList(int32_t mode) {
  HwList l;
  switch (mode) {
    case -4: return l.Fpga(0x5700, 0x1000).Fpga(0x5600, 0).Fpga(0x3B00, 1);
    case -3: return l.Fpga(0x5600, 1).Fpga(0x5500, 1);
    case -2: return l.Fpga(0x5400, 0);
    case -1: return l.Fpga(0x5700, 0).Fpga(0x5600, 1).Fpga(0x5400, 1);
    // Other modes are sent as a value in 0x5700, cut to 16 bits: mode 5 writes 5, then 0 to 0x5600
    // and 1 to 0x5400.
    default: return l.Fpga(0x5700, uint32_t(mode) & 0xFFFF).Fpga(0x5600, 0).Fpga(0x5400, 1);
  }
}

CCooledC18::CCooledC18(const group3::Cm2909Row& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : group3::Cm2909Driver(row, model, config, path) {}

CCooledC18::~CCooledC18() = default;

HRESULT CCooledC18::SetFpncHw(int32_t mode) {
  const HwList list = SwirFpgaFpncList(mode);
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CCooledC18::SetMechanicalShutter(uint8_t state) { return WriteRegister(this, 0x3900, state); }

}  // namespace ostrel::models::cooled_c
