// The open, start and frame reads of the frame-memory family's members (14AE and 14BC
// on chip id 0x678C, 1487 on 0x662C, 14C8 on 0x715C, 14C2 on 0x462C, 14D0 and 14AB on
// 0x2210: the chip id at open, the 68-byte trailer on every frame) at both readouts
// against simulated cameras whose chip id, version byte and other register answers and
// frame trailers come from the input (model_open_fuzz.h gives the input's layout; [0]
// picks one of the records below, counted across both families).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_1487.h"
#include "models/uncooled_b/model_14ae.h"
#include "models/uncooled_b/model_14d0.h"
#include "models/uncooled_b/model_14c2.h"
#include "models/uncooled_b/model_14c8.h"

namespace open_fuzz_uncooled_b_frame_memory {

using ostrel::models::uncooled_b::CFrameMemory;
using ostrel::models::uncooled_b::FrameMemoryRow;
using ostrel::models::uncooled_b::kCModel1487;
using ostrel::models::uncooled_b::kCModel14AE;
using ostrel::models::uncooled_b::kCModel14BC;
using ostrel::models::uncooled_b::kCModel14C2;
using ostrel::models::uncooled_b::kCModel14C8;

constexpr fuzz_models::FuzzRecord<FrameMemoryRow> kFrameMemoryRecords[] = {
    {454, "SIM-M14AE", &kCModel14AE}, {455, "SIM-M14AE-USB2", &kCModel14AE}, {456, "SIM-M14BC", &kCModel14BC},
    {457, "SIM-M14BC-USB2", &kCModel14BC}, {452, "SIM-M1487", &kCModel1487}, {453, "SIM-M1487-USB2", &kCModel1487},
    // 14C8 and 14C2 (seeds m14c8_*, m14c2_*: [0] = 6 to 9)
    {458, "SIM-M14C8", &kCModel14C8}, {459, "SIM-M14C8-USB2", &kCModel14C8}, {450, "SIM-M14C2", &kCModel14C2},
    {451, "SIM-M14C2-USB2", &kCModel14C2}};

// 14D0 and 14AB on chip id 0x2210: their own driver class over the family's (seeds
// m14d0_*, m14ab_*: [0] = 10 to 13).
using ostrel::models::uncooled_b::CFrameMemory2210;
using ostrel::models::uncooled_b::FrameMemory2210Row;
using ostrel::models::uncooled_b::kCModel14AB;
using ostrel::models::uncooled_b::kCModel14D0;
constexpr fuzz_models::FuzzRecord<FrameMemory2210Row> k2210Records[] = {{446, "SIM-M14D0", &kCModel14D0},
                                                                       {447, "SIM-M14D0-USB2", &kCModel14D0},
                                                                       {448, "SIM-M14AB", &kCModel14AB},
                                                                       {449, "SIM-M14AB-USB2", &kCModel14AB}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_frame_memory_open_fuzz",
                                        fuzz_models::FamilyOf<CFrameMemory, FrameMemoryRow>(kFrameMemoryRecords),
                                        fuzz_models::FamilyOf<CFrameMemory2210, FrameMemory2210Row>(k2210Records));
}

}  // namespace open_fuzz_uncooled_b_frame_memory
