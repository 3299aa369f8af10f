// Stand-in factories of the model families whose drivers are not built yet. Opening
// such a camera answers no handle and says why. Building a driver means defining
// its factory in the driver and deleting its line here and in stub_factories.txt.
#include "catalogue/stub_factories.h"

#include "base/log/trace_log.h"
#include "catalogue/family_factories.h"

#define OSTREL_STUB_FACTORIES(X) \
  X(M15D3) \
  X(M12A9) \
  X(M15CE) \
  X(M157C) \
  X(M15BA) \
  X(M1556) \
  X(M15B2) \
  X(M1558) \
  X(M157E) \
  X(M15B4) \
  X(M15D0) \
  X(M1541) \
  X(M155C) \
  X(M10C6) \
  X(M157A) \
  X(M1570) \
  X(M158C) \
  X(M1552) \
  X(M1554) \
  X(M150B) \
  X(M1576) \
  X(M1582) \
  X(M153D) \
  X(M1453) \
  X(M1572) \
  X(M1580) \
  X(M15C0) \
  X(M153B) \
  X(M1578) \
  X(M1574) \
  X(M152F) \
  X(M15BC) \
  X(M156C) \
  X(M1565) \
  X(M1567) \
  X(M156A) \
  X(M15A4) \
  X(M15C6) \
  X(M15AE) \
  X(M15B0) \
  X(M15A8) \
  X(M15A2) \
  X(M1537) \
  X(M154A) \
  X(M152B) \
  X(M1542) \
  X(M154E) \
  X(M1544) \
  X(M1550) \
  X(M151C) \
  X(M158F) \
  X(M15B8) \
  X(M15D1) \
  X(M14FD) \
  X(M1529) \
  X(M152D) \
  X(M1527) \
  X(M159E) \
  X(M15CA) \
  X(M15C8) \
  X(M15B6) \
  X(M15AA) \
  X(M15A6) \
  X(M155E) \
  X(M1562) \
  X(M155A) \
  X(M15CC) \
  X(M15BE) \
  X(M1548) \
  X(M1535) \
  X(M1531) \
  X(M1533) \
  X(M1564) \
  X(M103A) \
  X(M1039) \
  X(M124D) \
  X(M14DF) \
  X(M1249) \
  X(M1465) \
  X(M1509) \
  X(M1485) \
  X(M1245) \
  X(M1241) \
  X(M1441) \
  X(M1435) \
  X(M13AF) \
  X(M1424) \
  X(M12BB) \
  X(M1426) \
  X(M12CF) \
  X(M143F) \
  X(M11FD) \
  X(M121A) \
  X(M1433) \
  X(M106D) \
  X(M11F6) \
  X(M106B) \
  X(M11EA) \
  X(M11E0) \
  X(M11D2) \
  X(M1445) \
  X(M1114) \
  X(M1443) \
  X(M1258) \
  X(M1473) \
  X(M12BF) \
  X(M1428) \
  X(M12B7) \
  X(M13DA) \
  X(M1330) \
  X(M13C1) \
  X(M132D) \
  X(M1205) \
  X(M12FE) \
  X(M1203) \
  X(M12AF) \
  X(M12D6) \
  X(M12FA) \
  X(M12F4) \
  X(M12FC) \
  X(M1239) \
  X(M149B) \
  X(M120F) \
  X(M1375) \
  X(M12AD) \
  X(M123B) \
  X(M1377) \
  X(M1379)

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
