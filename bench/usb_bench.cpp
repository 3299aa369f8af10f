// Vendor requests per second through CUsb and the simulator, and a 1000-row register
// list, with a plain call loop of the same count as the floor.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "base/usb/vendor_request.h"
#include "camsim/simulator.h"

namespace {

struct Rig {
  camsim::Simulator sim;
  int resolution = 0;
  std::unique_ptr<ostrel::CUsb> usb;
  Rig() {
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIMCMOS"));
    ostrel::SetUsbBackendForTesting(&sim.backend());
    usb = std::make_unique<ostrel::CUsb>(&resolution, sim.Path(cam));
    if (FAILED(usb->bOpenUSB(true, false))) usb.reset();
  }
  ~Rig() {
    usb.reset();
    ostrel::SetUsbBackendForTesting(nullptr);
  }
};

void BM_VendorRequest(benchmark::State& state) {
  Rig rig;
  if (!rig.usb) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::WriteRegister(rig.usb.get(), 0x0100, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VendorRequest);

void BM_RegisterList1000(benchmark::State& state) {
  Rig rig;
  if (!rig.usb) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<uint16_t> table(2000);
  for (size_t i = 0; i < table.size(); i += 2) table[i] = uint16_t(0x0200 + i / 2);
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::WriteRegisterList(rig.usb.get(), table.data(), 2000));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RegisterList1000);

// The floor: the same count of plain, non-inlined calls.
__attribute__((noinline)) uint32_t PlainCall(uint16_t reg, uint16_t value) { return uint32_t(reg) << 16 | value; }

void BM_PlainCallLoop1000(benchmark::State& state) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint16_t i = 0; i < 1000; ++i) sum += PlainCall(i, i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainCallLoop1000);

}  // namespace

BENCHMARK_MAIN();
