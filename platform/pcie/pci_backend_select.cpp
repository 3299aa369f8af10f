#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

#include "pcie/pci_backend.h"
#include "pcie/posix_backend.h"
#include "pcie/sim_backend.h"

namespace pcie {
namespace {

std::atomic<Backend*> g_testing{nullptr};
// The default back end, made on first use and released by the transport's unload step
// (after its cards are closed), never by static destruction: that step runs after
// static destruction has begun, and a library loaded and unloaded many times must not
// leave a back end behind each time.
std::mutex g_default_mutex;
Backend* g_default = nullptr;

// SIMPCIE-... names in OSTREL_SIMULATE (comma or space separated) select the
// simulated cards instead of the device files.
std::unique_ptr<Backend> MakeDefault() {
  const char* simulate = std::getenv("OSTREL_SIMULATE");
  if (simulate != nullptr) {
    auto sim = std::make_unique<SimBackend>();
    bool any = false;
    std::string text(simulate);
    for (char& c : text)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream names(text);
    std::string name;
    while (names >> name) {
      if (auto profile = pcisim::NamedCardProfile(name)) {
        sim->AddCard(std::make_shared<pcisim::SimCard>(*profile));
        any = true;
      }
    }
    if (any) return sim;
  }
  return MakePosixBackend();
}

}  // namespace

Backend& PciBackend() {
  if (Backend* b = g_testing.load()) return *b;
  std::lock_guard<std::mutex> lock(g_default_mutex);
  if (g_default == nullptr) g_default = MakeDefault().release();
  return *g_default;
}

void ReleasePciBackend() {
  std::lock_guard<std::mutex> lock(g_default_mutex);
  delete g_default;
  g_default = nullptr;
}

void SetPciBackendForTesting(Backend* backend) { g_testing.store(backend); }

}  // namespace pcie
