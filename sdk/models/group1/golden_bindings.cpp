// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row, with the I/O family's own step.
#include <algorithm>
#include <cstdint>

#include "models/frame/golden_runner.h"
#include "models/common/io_family_rows.h"
#include "models/group1/cmos_driver.h"
#include "models/group1/cooled_a2_driver.h"
#include "models/common/cooled_a3_driver.h"
#include "models/group1/cooled_a4_driver.h"
#include "models/common/io_family_driver.h"
#include "models/common/sony_cmos_driver.h"
#include "models/group1/still_driver.h"

namespace ostrel {

// The formats of the device's own list offered beside the record's, as the camera
// object's first open takes them.
void AddGoldenSteps(testing::GoldenStepTable<IoFamilyDriver>& table) {
  table.Add("offer-listed-formats", 0, [](IoFamilyDriver& d, testing::GoldenArgs) -> testing::GoldenResult {
    const CapabilityList listed = d.GetCapabilityList();
    // The bound is the smaller of the count the device reports and the array's capacity, so a
    // count larger than the array never reads past its end. A count of 0 leaves the driver as it
    // was.
    for (uint16_t i = 0; i < std::min<uint16_t>(listed.count, uint16_t(listed.values.size())); ++i) {
      // A listed value is itself the index into m_supported, so one at or past its size is
      // skipped. An entry already set is passed over too, which keeps the count right when the
      // record offers the format already or the list repeats it: with m_supported[3] at 0, a list
      // of 3, 3 adds one format, not two.
      if (listed.values[i] < d.m_supported.size() && d.m_supported[listed.values[i]] == 0) {
        d.m_supported[listed.values[i]] = 1;
        // The count moves together with the flag, one step for each entry that goes from 0 to 1.
        ++d.m_format_count;
      }
    }
    // The step hands back no value; its outcome is left in the driver's two format fields.
    return std::nullopt;
  });
}

namespace {

using testing::BindGolden;

// Member D<n> of the family's rows.
template <int D>
const IoFamilyRow& IoRowOf() {
  // The number is a template parameter so that each member gets a function of its own, which
  // BindGolden can take as a template argument. It is passed on unchanged, counted from 1:
  // IoRowOf<2> returns IoRow(2).
  return IoRow(D);
}

// The string is written by hand and nothing in the table ties it to the template arguments beside
// it, so the two must be changed together. The part after the slash keeps the keys apart where a
// class recurs: SonyCmosDriver stands here four times, with kRowA1, kRowA7, kRowA8 and kRowA9.
const testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<IoFamilyDriver, IoRowOf<1>>("IoFamilyDriver/D1"),
    BindGolden<IoFamilyDriver, IoRowOf<2>>("IoFamilyDriver/D2"),
    BindGolden<IoFamilyDriver, IoRowOf<3>>("IoFamilyDriver/D3"),
    BindGolden<IoFamilyDriver, IoRowOf<4>>("IoFamilyDriver/D4"),
    BindGolden<IoFamilyDriver, IoRowOf<5>>("IoFamilyDriver/D5"),
    BindGolden<IoFamilyDriver, IoRowOf<6>>("IoFamilyDriver/D6"),
    BindGolden<IoFamilyDriver, IoRowOf<7>>("IoFamilyDriver/D7"),
    BindGolden<IoFamilyDriver, IoRowOf<8>>("IoFamilyDriver/D8"),
    BindGolden<IoFamilyDriver, IoRowOf<9>>("IoFamilyDriver/D9"),
    BindGolden<IoFamilyDriver, IoRowOf<10>>("IoFamilyDriver/D10"),
    BindGolden<IoFamilyDriver, IoRowOf<11>>("IoFamilyDriver/D11"),
    BindGolden<IoFamilyDriver, IoRowOf<12>>("IoFamilyDriver/D12"),
    BindGolden<IoFamilyDriver, IoRowOf<13>>("IoFamilyDriver/D13"),
    BindGolden<IoFamilyDriver, IoRowOf<14>>("IoFamilyDriver/D14"),
    BindGolden<IoFamilyDriver, IoRowOf<15>>("IoFamilyDriver/D15"),
    BindGolden<IoFamilyDriver, IoRowOf<16>>("IoFamilyDriver/D16"),
    BindGolden<IoFamilyDriver, IoRowOf<17>>("IoFamilyDriver/D17"),
    BindGolden<IoFamilyDriver, IoRowOf<18>>("IoFamilyDriver/D18"),
    BindGolden<IoFamilyDriver, IoRowOf<19>>("IoFamilyDriver/D19"),
    BindGolden<IoFamilyDriver, IoRowOf<20>>("IoFamilyDriver/D20"),
    BindGolden<IoFamilyDriver, IoRowOf<21>>("IoFamilyDriver/D21"),
    BindGolden<SonyCmosDriver, kRowA1>("SonyCmosDriver/kRowA1"),
    BindGolden<CooledA2Driver, kRowA2>("CooledA2Driver/kRowA2"),
    BindGolden<CooledA3Driver, kRowA3>("CooledA3Driver/kRowA3"),
    BindGolden<CooledA4Driver, kRowA4>("CooledA4Driver/kRowA4"),
    BindGolden<StillDriver, kStillA5>("StillDriver/kStillA5"),
    BindGolden<StillDriver, kStillA6>("StillDriver/kStillA6"),
    BindGolden<SonyCmosDriver, kRowA7>("SonyCmosDriver/kRowA7"),
    BindGolden<SonyCmosDriver, kRowA8>("SonyCmosDriver/kRowA8"),
    BindGolden<SonyCmosDriver, kRowA9>("SonyCmosDriver/kRowA9"),
    BindGolden<CmosDriver, kRowC1>("CmosDriver/kRowC1"),
    BindGolden<CmosDriver, kRowC2>("CmosDriver/kRowC2"),
};

// This has to follow the array it names.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel
