// Stand-in factories of the model families whose drivers are not built yet. Opening
// such a camera answers no handle and says why. Building a driver means defining
// its factory in the driver and deleting its line here and in stub_factories.txt.
#include "catalogue/stub_factories.h"

#include "base/log/trace_log.h"
#include "catalogue/family_factories.h"

#define OSTREL_STUB_FACTORIES(X) \
  X(M103A) \
  X(M1039) \
  X(M13B7) \
  X(M11D4) \
  X(M101D) \
  X(M1022) \
  X(M1021) \
  X(M1083) \
  X(M1082) \
  X(M108C) \
  X(M1090) \
  X(M101A) \
  X(M101C) \
  X(M101B) \
  X(M1016) \
  X(M1015) \
  X(M1012) \
  X(M4020) \
  X(M400A) \
  X(M1085) \
  X(M4004) \
  X(M1089) \
  X(M2106) \
  X(M6130) \
  X(M6200) \
  X(M6201) \
  X(M5002) \
  X(M6310) \
  X(M5003) \
  X(M6511) \
  X(M6510) \
  X(M6518) \
  X(M6800) \
  X(M6801) \
  X(M6900) \
  X(M6901) \
  X(M6010) \
  X(M6014) \
  X(M6B10) \
  X(M0A12) \
  X(M0A51)

namespace ostrel {
namespace {

ICam* DriverNotBuilt(const char* key) {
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
#define OSTREL_LIST_STUB(key) StubFactory{#key, factory::key},
constexpr StubFactory kStubFactories[] = {OSTREL_STUB_FACTORIES(OSTREL_LIST_STUB)};
#undef OSTREL_LIST_STUB
}  // namespace

std::span<const StubFactory> StubFactories() { return kStubFactories; }

}  // namespace ostrel
