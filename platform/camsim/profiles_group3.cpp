// Simulated cameras of the group-3 drivers, one facts row per model key ("SIM-<key>"
// and its USB 2 twin "SIM-<key>-USB2"): as the group-2 rows (stream enable 0xEE00,
// frame gate 0x0100, window from 0x0800 and 0x0900, the I/O block's trigger registers,
// the 68-byte trailer), with the cooled rows' second-generation cooler on the thermal
// model.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr const SensorProfile* kCooler = &SecondGenerationCooler<true, false>::profile;

constexpr ModelFacts kRows[] = {
    {.key = "M15B8", .pid = 0x15B8, .twin_pid = 0x15B9, .chip_id = 0x585A, .version = 0x0400, .firmware = 50,
     .width = 3840, .height = 2160, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
};

}  // namespace

CAMSIM_FACTS_FOLDER(Group3, kRows)

}  // namespace camsim
