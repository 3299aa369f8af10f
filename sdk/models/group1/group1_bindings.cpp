// The binding table of group 1's model drivers: the driver class and row of every family key
// (the family-A and generic-CMOS rows, and the I/O family's members by number).
#include "catalogue/model_binding.h"
#include "models/common/make_camera.h"
#include "models/group1/cmos_driver.h"
#include "models/group1/cooled_a2_driver.h"
#include "models/common/cooled_a3_driver.h"
#include "models/group1/cooled_a4_driver.h"
#include "models/common/io_family_driver.h"
#include "models/common/sony_cmos_driver.h"
#include "models/group1/still_driver.h"

namespace ostrel {
namespace {

// The I/O family's member `N` (D1 is 1).
template <int N>
const IoFamilyRow& IoMember() {
  // MakeCamera takes the row as a template argument, so each member needs a function of its own
  // rather than a number handed over at run time.
  return IoRow(N);
}

using models::MakeCamera;

// Each key is paired with an instance of MakeCamera that has the driver class and row fixed in its
// type, so picking the entry picks both. Keys do not follow the member numbers: M10C6 is member 3
// and M157A is member 4. The number therefore has to be given in each entry and cannot be worked
// out from the key. Being constexpr, the table needs no code to run at start-up.
constexpr ModelBinding kGroup1BindingRows[] = {
    {"M15D3", MakeCamera<SonyCmosDriver, kRowA1>},
    {"M12A9", MakeCamera<CooledA2Driver, kRowA2>},
    {"M15CE", MakeCamera<CooledA3Driver, kRowA3>},
    {"M157C", MakeCamera<CooledA4Driver, kRowA4>},
    {"M15BA", MakeCamera<StillDriver, kStillA5>},
    {"M1556", MakeCamera<StillDriver, kStillA6>},
    {"M15B2", MakeCamera<SonyCmosDriver, kRowA7>},
    {"M1558", MakeCamera<SonyCmosDriver, kRowA8>},
    {"M157E", MakeCamera<SonyCmosDriver, kRowA9>},
    {"M15D0", MakeCamera<CmosDriver, kRowC1>},
    {"M1541", MakeCamera<CmosDriver, kRowC2>},
    {"M15B4", MakeCamera<IoFamilyDriver, IoMember<1>>},
    {"M155C", MakeCamera<IoFamilyDriver, IoMember<2>>},
    {"M10C6", MakeCamera<IoFamilyDriver, IoMember<3>>},
    {"M157A", MakeCamera<IoFamilyDriver, IoMember<4>>},
    {"M1570", MakeCamera<IoFamilyDriver, IoMember<5>>},
    {"M158C", MakeCamera<IoFamilyDriver, IoMember<6>>},
    {"M1552", MakeCamera<IoFamilyDriver, IoMember<7>>},
    {"M1554", MakeCamera<IoFamilyDriver, IoMember<8>>},
    {"M150B", MakeCamera<IoFamilyDriver, IoMember<9>>},
    {"M1576", MakeCamera<IoFamilyDriver, IoMember<10>>},
    {"M1582", MakeCamera<IoFamilyDriver, IoMember<11>>},
    {"M153D", MakeCamera<IoFamilyDriver, IoMember<12>>},
    {"M1453", MakeCamera<IoFamilyDriver, IoMember<13>>},
    {"M1572", MakeCamera<IoFamilyDriver, IoMember<14>>},
    {"M1580", MakeCamera<IoFamilyDriver, IoMember<15>>},
    {"M15C0", MakeCamera<IoFamilyDriver, IoMember<16>>},
    {"M153B", MakeCamera<IoFamilyDriver, IoMember<17>>},
    {"M1578", MakeCamera<IoFamilyDriver, IoMember<18>>},
    {"M1574", MakeCamera<IoFamilyDriver, IoMember<19>>},
    {"M152F", MakeCamera<IoFamilyDriver, IoMember<20>>},
    {"M15BC", MakeCamera<IoFamilyDriver, IoMember<21>>},
};

}  // namespace

// The span copies nothing: it points at the array above, which lives as long as the program, and
// takes its length from the array's type. A row added to the table is therefore included with no
// count to update.
const std::span<const ModelBinding> kGroup1Bindings = kGroup1BindingRows;

}  // namespace ostrel
