// Stand-in factories of the model families whose drivers are not built yet. Opening
// such a camera answers no handle and says why. Building a driver means defining
// its factory in the driver and deleting its line here and in stub_factories.txt.
#include "catalogue/stub_factories.h"

#include <array>
#include <cstddef>

#include "base/log/trace_log.h"
#include "catalogue/family_factories.h"

// Empty once every family has its driver; a family added before its driver lists its key.
#define OSTREL_STUB_FACTORIES(X)

namespace ostrel {
namespace {

[[maybe_unused]] ICam* DriverNotBuilt(const char* key) {
  OSTREL_TRACE_ERROR("%s: driver not built", key);
  return nullptr;
}

}  // namespace

namespace factory {
#define OSTREL_DEFINE_STUB(key) \
  ICam* key(const char*, Implcfg*, const ::ModelInfo*) { return DriverNotBuilt(#key); }
OSTREL_STUB_FACTORIES(OSTREL_DEFINE_STUB)
#undef OSTREL_DEFINE_STUB
}  // namespace factory

namespace {
#define OSTREL_COUNT_STUB(key) +1
#define OSTREL_LIST_STUB(key) StubFactory{#key, factory::key},
constexpr size_t kStubCount = 0 OSTREL_STUB_FACTORIES(OSTREL_COUNT_STUB);
constexpr std::array<StubFactory, kStubCount> kStubFactories = {{OSTREL_STUB_FACTORIES(OSTREL_LIST_STUB)}};
#undef OSTREL_LIST_STUB
#undef OSTREL_COUNT_STUB
}  // namespace

std::span<const StubFactory> StubFactories() { return kStubFactories; }

}  // namespace ostrel
