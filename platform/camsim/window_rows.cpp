/*
 * Matches simulated camera models to the registers that place their sensor window, so that a frame
 * profile carries the rule for turning programmed numbers back into a window position. Models
 * sharing an offset form sit in one name list, and one table pairs each list with a column rule
 * and a row rule, in that order. FrameWithForms builds the exposure profile first and then sets
 * its window form from the table; a model in no list keeps what the exposure step left there.
 */
#include "camsim/window_rows.h"

#include <algorithm>
#include <iterator>

#include "camsim/exposure_rows.h"
#include "camsim/programmed_numbers.h"

namespace camsim {
namespace {

using namespace numbers;
using enum Space;

// An offset the number holds from the left (top) edge, (value - bias) x unit / per.
constexpr WindowOffset FromNear(ProgrammedNumber n, int32_t bias = 0, uint16_t unit = 1, uint16_t per = 1) {
  // With bias 23 and unit 4, a number of 33 puts the window's near side at (33 - 23) x 4 = 40. The
  // closing false marks the near edge.
  return {n, bias, unit, per, false};
}
// ... from the right (bottom) edge to the window's right (bottom) side.
constexpr WindowOffset FromFar(ProgrammedNumber n, int32_t bias = 0, uint16_t unit = 1, uint16_t per = 1) {
  // The sum gives the gap beyond the window, so finding its near side also takes the full size and
  // the window's own size. With bias 5 and unit 4, a number of 10 leaves 20 columns free on the
  // right.
  return {n, bias, unit, per, true};
}

// The models of each family of kWindowFamilies below. SIM-M15D3 and SIM-M15B2 (and
// their USB 2 twins) share the third family's form but stay out of it while the capture
// engine's orientation test reads the whole chart in their 320 x 240 windows.
constexpr std::string_view kFamily0[] = {
    "SIM-M1373", "SIM-M1373-USB2", "SIM-M1388", "SIM-M1388-USB2", "SIM-M1431", "SIM-M1431-USB2", "SIM-M1447",
    "SIM-M1447-USB2", "SIM-M1449", "SIM-M1449-USB2", "SIM-M14C4", "SIM-M14C4-USB2", "SIM-M14CA", "SIM-M14CA-USB2",
    "SIM-M14F9", "SIM-M14F9-USB2", "SIM-M1519", "SIM-M1519-USB2", "SIM-M1578", "SIM-M1578-USB2", "SIM-M15AE",
    "SIM-M15AE-USB2", "SIM-M15B0", "SIM-M15B0-USB2", "SIM-M15B8", "SIM-M15B8-USB2", "SIM-M15BA-USB2", "SIM-M15BC",
    "SIM-M15BC-USB2", "SIM-M15C0", "SIM-M15C0-USB2",
};
// Both numbers are plain offsets from the top left: 40 in 0x0A00 is column 40.
constexpr std::string_view kFamily1[] = {
    "SIM-M13D8", "SIM-M13D8-USB2", "SIM-M14FD", "SIM-M14FD-GPS", "SIM-M14FD-GPS-USB2", "SIM-M14FD-USB2", "SIM-M155A",
    "SIM-M155A-USB2", "SIM-M1592", "SIM-M1592-USB2", "SIM-M159E", "SIM-M159E-GPS", "SIM-M159E-GPS-USB2",
    "SIM-M159E-USB2", "SIM-M15A6", "SIM-M15A6-USB2", "SIM-M15AA", "SIM-M15AA-USB2", "SIM-M15C8", "SIM-M15C8-USB2",
    "SIM-M15CC", "SIM-M15CC-USB2",
};
// The registers are family 1's, but columns count in fours: 10 in 0x0A00 is column 40. A model
// moved between the two lists would be read at four times or a quarter of its column, with its
// rows still right.
constexpr std::string_view kFamily2[] = {
    "SIM-M1485", "SIM-M1485-USB2", "SIM-M14AB", "SIM-M14AB-USB2", "SIM-M14DD", "SIM-M14DD-USB2", "SIM-M14F5",
    "SIM-M14F5-USB2", "SIM-M14F7", "SIM-M14F7-USB2", "SIM-M1503", "SIM-M1503-USB2", "SIM-M1505", "SIM-M1505-USB2",
    "SIM-M1509", "SIM-M1509-USB2", "SIM-M151C", "SIM-M151C-USB2",
};
// Reads the same two numbers as family 0, but counts columns from the left. In the wrong list of
// the two, a window would land mirrored across the sensor's width unless it is centred.
constexpr std::string_view kFamily3[] = {
    "SIM-M1435", "SIM-M1435-USB2", "SIM-M146F", "SIM-M146F-USB2", "SIM-M1487", "SIM-M1487-USB2", "SIM-M14AE-USB2",
    "SIM-M14BC-USB2", "SIM-M1558", "SIM-M1558-USB2", "SIM-M157C", "SIM-M157C-USB2", "SIM-M1580", "SIM-M1580-USB2",
    "SIM-M1582", "SIM-M1582-USB2",
};
// Families 35, 36 and 37 also take unscaled columns from 0xA600; the row register alone tells the
// four apart.
constexpr std::string_view kFamily4[] = {
    "SIM-M122B", "SIM-M122B-USB2", "SIM-M12EE", "SIM-M12EE-USB2", "SIM-M12F0", "SIM-M12F0-USB2", "SIM-M12F4",
    "SIM-M12F4-USB2", "SIM-M12FA", "SIM-M12FA-USB2", "SIM-M133B", "SIM-M133B-USB2", "SIM-M13C4", "SIM-M13C4-USB2",
};
constexpr std::string_view kFamily5[] = {
    "SIM-M1243", "SIM-M1243-USB2", "SIM-M1245-USB2", "SIM-M1247-USB2", "SIM-M1249", "SIM-M1249-USB2", "SIM-M124B",
    "SIM-M124B-USB2", "SIM-M124D", "SIM-M124D-USB2", "SIM-M124F", "SIM-M124F-129F", "SIM-M124F-129F-USB2",
    "SIM-M124F-USB2",
};
// Columns carry a bias of 96 and rows count in eights: the numbers 160 and 12 mean column 64 and
// row 96.
constexpr std::string_view kFamily6[] = {
    "SIM-M12A9", "SIM-M12A9-USB2", "SIM-M12AB", "SIM-M12AB-USB2", "SIM-M12E6", "SIM-M12E6-USB2", "SIM-M1306",
    "SIM-M1306-USB2", "SIM-M140C", "SIM-M140C-USB2", "SIM-M143D", "SIM-M143D-USB2",
};
// Columns count from the right with bias 48. Rows count in fours from 1, so 11 is row 40 and 1 is
// the top row.
constexpr std::string_view kFamily7[] = {
    "SIM-M140E", "SIM-M140E-USB2", "SIM-M1437", "SIM-M1437-USB2", "SIM-M1439", "SIM-M1439-USB2", "SIM-M143B",
    "SIM-M143B-USB2", "SIM-M156C", "SIM-M156C-USB2",
};
// Family 6's numbers, bias and row step, with the columns counted from the right instead: 160
// leaves 64 columns beyond the window.
constexpr std::string_view kFamily8[] = {
    "SIM-M1343-USB2", "SIM-M13CE", "SIM-M13CE-USB2", "SIM-M13FC", "SIM-M13FC-USB2", "SIM-M1406", "SIM-M1406-USB2",
    "SIM-M15A4", "SIM-M15A4-USB2",
};
constexpr std::string_view kFamily9[] = {
    "SIM-M13D6", "SIM-M13D6-USB2", "SIM-M149F", "SIM-M149F-USB2", "SIM-M14A5", "SIM-M14A5-USB2", "SIM-M1527",
    "SIM-M1527-USB2",
};
// Families 16 and 31 differ from this one in the row bias alone (41 here, 40 and 42 there). The
// number 141 is row 100 here but 101 in family 16, and being one row out also starts the window on
// the mosaic's other colour.
constexpr std::string_view kFamily10[] = {
    "SIM-M13F0", "SIM-M13F0-USB2", "SIM-M141A", "SIM-M141A-USB2", "SIM-M1422", "SIM-M1422-USB2", "SIM-M1443-USB2",
    "SIM-M1445-USB2",
};
constexpr std::string_view kFamily11[] = {
    "SIM-M12D6", "SIM-M12D6-USB2", "SIM-M12FC", "SIM-M12FC-USB2", "SIM-M12FE", "SIM-M12FE-USB2", "SIM-M1341",
    "SIM-M1341-USB2",
};
// The number 5 is a window flush with the right edge, and 25 is the top row. The row number is the
// one in the table wrapped in Behind, as it goes through the board's sensor port.
constexpr std::string_view kFamily12[] = {
    "SIM-M1293", "SIM-M1293-USB2", "SIM-M1316", "SIM-M1316-USB2", "SIM-M1537", "SIM-M1537-USB2",
};
constexpr std::string_view kFamily13[] = {
    "SIM-M1221", "SIM-M1221-USB2", "SIM-M1223", "SIM-M1223-USB2", "SIM-M1408", "SIM-M1408-USB2",
};
// Both directions are biased by 8, so a window in the top left corner is written as 8 and 8, not
// as zeros.
constexpr std::string_view kFamily14[] = {"SIM-M10B9", "SIM-M1107", "SIM-M1345", "SIM-M1381", "SIM-M13C3", "SIM-M1430"};
constexpr std::string_view kFamily15[] = {"SIM-M1009", "SIM-M100A", "SIM-M1144", "SIM-M1152", "SIM-M1154"};
constexpr std::string_view kFamily16[] = {"SIM-M1418", "SIM-M1418-USB2", "SIM-M1420", "SIM-M1420-USB2"};
// Columns start at 30 and count in fours, so 40 is column 40; rows are unscaled and unbiased.
constexpr std::string_view kFamily17[] = {"SIM-M1477", "SIM-M1477-USB2", "SIM-M1479", "SIM-M1479-USB2"};
// Families 32 and 33 use the same two registers with a column bias of 5 instead of 4, which moves
// the result by one step of 4 columns; family 33 also has a row bias of 24 instead of 18.
constexpr std::string_view kFamily18[] = {"SIM-M1337", "SIM-M1337-USB2", "SIM-M155C", "SIM-M155C-USB2"};
// Steps of 8 columns from 10: the number 15 is column 40. Rows start at 34.
constexpr std::string_view kFamily19[] = {"SIM-M1063", "SIM-M1063-USB2", "SIM-M1064", "SIM-M1064-USB2"};
// Family 39 is the same but for a row bias of 41 instead of 40.
constexpr std::string_view kFamily20[] = {"SIM-M1225", "SIM-M1225-USB2", "SIM-M14FB", "SIM-M14FB-USB2"};
constexpr std::string_view kFamily21[] = {"SIM-M12B9", "SIM-M12B9-USB2", "SIM-M12C1", "SIM-M12C1-USB2"};
// Columns count from the left but rows from the bottom, so the window's height is needed to find
// its top row.
constexpr std::string_view kFamily22[] = {"SIM-M116A-USB2", "SIM-M118A-USB2", "SIM-M11D0", "SIM-M1201-USB2"};
// The one form with a divisor: the row number is in half rows, so 100 is row 50.
constexpr std::string_view kFamily23[] = {"SIM-M14C8-USB2", "SIM-M157E-USB2", "SIM-M15B4", "SIM-M15B4-USB2"};
// Rows count from the bottom with a bias of 2560: 2600 leaves 40 rows below the window. Family 51
// reads the same numbers with 2552, so the same 2600 leaves 48 there.
constexpr std::string_view kFamily24[] = {"SIM-M1217-USB2", "SIM-M134B", "SIM-M134B-USB2", "SIM-M136E"};
constexpr std::string_view kFamily25[] = {"SIM-M1258-USB2", "SIM-M125A-USB2", "SIM-M12CD-USB2"};
// The row number here is the register pair that families 0 and 3 use for columns, so an address
// alone does not tell the direction. Family 45 does the same with a row bias of 8.
constexpr std::string_view kFamily26[] = {"SIM-M12DE", "SIM-M14C2", "SIM-M14C2-USB2"};
constexpr std::string_view kFamily27[] = {"SIM-M1142", "SIM-M1142-USB2"};
constexpr std::string_view kFamily28[] = {"SIM-M122D", "SIM-M122D-USB2"};
// Family 2's form with the top row written as 1; family 30 writes it as 3.
constexpr std::string_view kFamily29[] = {"SIM-M14D0", "SIM-M14D0-USB2"};
constexpr std::string_view kFamily30[] = {"SIM-M14DB", "SIM-M14DB-USB2"};
constexpr std::string_view kFamily31[] = {"SIM-M13F2", "SIM-M13F2-USB2"};
constexpr std::string_view kFamily32[] = {"SIM-M152F", "SIM-M152F-USB2"};
constexpr std::string_view kFamily33[] = {"SIM-M1467", "SIM-M1467-USB2"};
// Family 46 uses the same registers but writes the leftmost column as 1 instead of 0.
constexpr std::string_view kFamily34[] = {"SIM-M1002", "SIM-M1004"};
constexpr std::string_view kFamily35[] = {"SIM-M1339", "SIM-M1339-USB2"};
constexpr std::string_view kFamily36[] = {"SIM-M1205", "SIM-M1205-USB2"};
constexpr std::string_view kFamily37[] = {"SIM-M12F2", "SIM-M12F2-USB2"};
constexpr std::string_view kFamily38[] = {"SIM-M12E4", "SIM-M12E4-USB2"};
constexpr std::string_view kFamily39[] = {"SIM-M1227", "SIM-M1227-USB2"};
constexpr std::string_view kFamily40[] = {"SIM-M1332", "SIM-M1332-USB2"};
constexpr std::string_view kFamily41[] = {"SIM-M11E0", "SIM-M11E0-USB2"};
constexpr std::string_view kFamily42[] = {"SIM-M11C2", "SIM-M11C2-USB2"};
// Family 24's addresses, reached through the plain register space and with a row bias of 2492.
constexpr std::string_view kFamily43[] = {"SIM-M14A1", "SIM-M14A2"};
// Columns count in pairs: 50 is column 100.
constexpr std::string_view kFamily44[] = {"SIM-M153B", "SIM-M153B-USB2"};
constexpr std::string_view kFamily45[] = {"SIM-M115E", "SIM-M1160"};
constexpr std::string_view kFamily46[] = {"SIM-M1003"};
constexpr std::string_view kFamily47[] = {"SIM-M11EC-USB2"};
// Families 49 and 50 read the same numbers with rows counted from the top, family 50 with a row
// bias of 8. Here they count from the bottom.
constexpr std::string_view kFamily48[] = {"SIM-M113A-USB2"};
constexpr std::string_view kFamily49[] = {"SIM-M1007"};
constexpr std::string_view kFamily50[] = {"SIM-M1162"};
constexpr std::string_view kFamily51[] = {"SIM-M111A-USB2"};

// What each driver writes for a region, family by family (the sensors that share an
// offset form), the largest first. The bias is what the driver writes for a window at
// the edge its offset counts from. The 6224 x 4168 sensors of the line-stepping driver
// place their rows through the board's sensor port (their first line 25 lines down)
// and count their columns in fours from the right, 20 columns out.
constexpr WindowFamily kWindowFamilies[] = {
    {{FromFar(Wide(kSonyI2c, 0x303D, 0x303C, 8)), FromNear(Wide(kSonyI2c, 0x3045, 0x3044, 8))}, kFamily0},
    {{FromNear(Reg(kRegister, 0x0A00)), FromNear(Reg(kRegister, 0x0B00))}, kFamily1},
    {{FromNear(Reg(kRegister, 0x0A00), 0, 4), FromNear(Reg(kRegister, 0x0B00))}, kFamily2},
    {{FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8)), FromNear(Wide(kSonyI2c, 0x3045, 0x3044, 8))}, kFamily3},
    {{FromNear(Reg(kRegister, 0xA600)), FromNear(Reg(kRegister, 0x8000))}, kFamily4},
    {{FromNear(Wide(kSensor, 0x0321, 0x0320, 8)), FromNear(Wide(kSensor, 0x0323, 0x0322, 8))}, kFamily5},
    {{FromNear(Wide(kSonyI2c, 0x3037, 0x3036, 8), 96), FromNear(Wide(kSonyI2c, 0x30E1, 0x30E0, 8), 0, 8)}, kFamily6},
    {{FromFar(Wide(kSonyI2c, 0x3037, 0x3036, 8), 48), FromNear(Wide(kSonyI2c, 0x30E1, 0x30E0, 8), 1, 4)}, kFamily7},
    {{FromFar(Wide(kSonyI2c, 0x3037, 0x3036, 8), 96), FromNear(Wide(kSonyI2c, 0x30E1, 0x30E0, 8), 0, 8)}, kFamily8},
    {{FromNear(Reg(kRegister, 0x0A00)), FromNear(Reg(kRegister, 0x1F08))}, kFamily9},
    {{FromNear(Reg(kRegister, 0x0A00), 23, 4), FromNear(Reg(kRegister, 0x0B00), 41)}, kFamily10},
    {{FromNear(Reg(kRegister, 0x3C00)), FromNear(Reg(kRegister, 0x3E00))}, kFamily11},
    {{FromFar(Reg(kRegister, 0xA600), 5, 4), FromNear(Behind(Wide(kRegister, 0x0009, 0x0008, 8)), 25)}, kFamily12},
    {{FromFar(Wide(kSonyI2c, 0x319D, 0x319C, 8)), FromNear(Wide(kSonyI2c, 0x31A1, 0x31A0, 8))}, kFamily13},
    {{FromNear(Wide(kRegister, 0x303D, 0x303C, 8), 8), FromNear(Wide(kRegister, 0x3039, 0x3038, 8), 8)}, kFamily14},
    {{FromNear(Reg(kRegister, 0xA600), 8), FromNear(Wide(kSensor, 0x0304, 0x0303, 8))}, kFamily15},
    {{FromNear(Reg(kRegister, 0x0A00), 23, 4), FromNear(Reg(kRegister, 0x0B00), 40)}, kFamily16},
    {{FromNear(Reg(kRegister, 0x0A00), 30, 4), FromNear(Wide(kRegister, 0x1014, 0x1013, 8))}, kFamily17},
    {{FromNear(Reg(kRegister, 0x0A00), 4, 4), FromNear(Reg(kRegister, 0x1016), 18)}, kFamily18},
    {{FromNear(Reg(kRegister, 0xA600), 10, 8), FromNear(Reg(kSensor, 0x02DC), 34)}, kFamily19},
    {{FromNear(Reg(kRegister, 0xA600), 23, 4), FromNear(Reg(kRegister, 0xA800), 40)}, kFamily20},
    {{FromNear(Reg(kRegister, 0xA600), 6, 4), FromNear(Wide(kSensor, 0x0009, 0x0008, 8), 25)}, kFamily21},
    {{FromNear(Wide(kSensor, 0x0511, 0x0510, 8)), FromFar(Wide(kSensor, 0x0513, 0x0512, 8))}, kFamily22},
    {{FromNear(Wide(kSonyI2c, 0x3041, 0x3040, 8)), FromNear(Wide(kSonyI2c, 0x3045, 0x3044, 8), 0, 1, 2)}, kFamily23},
    {{FromNear(Wide(kSonyI2c, 0x319D, 0x319C, 8)), FromFar(Wide(kSonyI2c, 0x31A1, 0x31A0, 8), 2560)}, kFamily24},
    {{FromNear(Reg(kRegister, 0xA600), 18, 4), FromNear(Wide(kSensor, 0x020F, 0x020E, 8), 51)}, kFamily25},
    {{FromNear(Wide(kSonyI2c, 0x3041, 0x3040, 8)), FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8))}, kFamily26},
    {{FromFar(Reg(kRegister, 0x0344)), FromNear(Reg(kRegister, 0x0346))}, kFamily27},
    {{FromFar(Reg(kRegister, 0xA600), 0, 8), FromNear(Reg(kRegister, 0xA800))}, kFamily28},
    {{FromNear(Reg(kRegister, 0x0A00), 0, 4), FromNear(Reg(kRegister, 0x0B00), 1)}, kFamily29},
    {{FromNear(Reg(kRegister, 0x0A00), 0, 4), FromNear(Reg(kRegister, 0x0B00), 3)}, kFamily30},
    {{FromNear(Reg(kRegister, 0x0A00), 23, 4), FromNear(Reg(kRegister, 0x0B00), 42)}, kFamily31},
    {{FromNear(Reg(kRegister, 0x0A00), 5, 4), FromNear(Reg(kRegister, 0x1016), 18)}, kFamily32},
    {{FromNear(Reg(kRegister, 0x0A00), 5, 4), FromNear(Reg(kRegister, 0x1016), 24)}, kFamily33},
    {{FromNear(Reg(kRegister, 0x3004)), FromNear(Reg(kRegister, 0x3002))}, kFamily34},
    {{FromNear(Reg(kRegister, 0xA600)), FromNear(Reg(kRegister, 0x1F01))}, kFamily35},
    {{FromNear(Reg(kRegister, 0xA600)), FromNear(Reg(kRegister, 0x8040))}, kFamily36},
    {{FromNear(Reg(kRegister, 0xA600)), FromNear(Reg(kRegister, 0xA800))}, kFamily37},
    {{FromNear(Reg(kRegister, 0xA600), 2, 4), FromNear(Wide(kSensor, 0x0023, 0x0022, 8), 59)}, kFamily38},
    {{FromNear(Reg(kRegister, 0xA600), 23, 4), FromNear(Reg(kRegister, 0xA800), 41)}, kFamily39},
    {{FromNear(Reg(kRegister, 0xA600), 24, 4), FromNear(Wide(kSensor, 0x0323, 0x0322, 8))}, kFamily40},
    {{FromNear(Reg(kRegister, 0xA600), 3, 8), FromNear(Wide(kSensor, 0x0209, 0x0208, 8), 60)}, kFamily41},
    {{FromNear(Reg(kRegister, 0xA600), 4, 4), FromNear(Reg(kRegister, 0xA800), 29)}, kFamily42},
    {{FromNear(Wide(kRegister, 0x319D, 0x319C, 8)), FromFar(Wide(kRegister, 0x31A1, 0x31A0, 8), 2492)}, kFamily43},
    {{FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8), 0, 2), FromNear(Wide(kSonyI2c, 0x3045, 0x3044, 8))}, kFamily44},
    {{FromNear(Wide(kSonyI2c, 0x3041, 0x3040, 8)), FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8), 8)}, kFamily45},
    {{FromNear(Reg(kRegister, 0x3004), 1), FromNear(Reg(kRegister, 0x3002))}, kFamily46},
    {{FromNear(Reg(kRegister, 0xA600), 30, 4), FromNear(Wide(kSensor, 0x0070, 0x006F, 8))}, kFamily47},
    {{FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8)), FromFar(Wide(kSonyI2c, 0x3039, 0x3038, 8))}, kFamily48},
    {{FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8)), FromNear(Wide(kSonyI2c, 0x3039, 0x3038, 8))}, kFamily49},
    {{FromNear(Wide(kSonyI2c, 0x303D, 0x303C, 8)), FromNear(Wide(kSonyI2c, 0x3039, 0x3038, 8), 8)}, kFamily50},
    {{FromNear(Wide(kSonyI2c, 0x319D, 0x319C, 8)), FromFar(Wide(kSonyI2c, 0x31A1, 0x31A0, 8), 2552)}, kFamily51},
};

}  // namespace

// The span views constant storage that lasts as long as the program, so callers may keep it.
std::span<const WindowFamily> WindowFamilies() { return kWindowFamilies; }

// The exposure profile has to come first, because the loop below replaces only its window form.
FrameProfile FrameWithForms(const Profile& profile) {
  FrameProfile frame = FrameWithExposure(profile);
  for (const WindowFamily& family : kWindowFamilies) {
    // Names are compared whole, so a USB 2 twin matches only if its own name is listed; listing
    // the base model does not cover it.
    if (std::find(family.models.begin(), family.models.end(), profile.model) != family.models.end()) {
      // The search goes on after a match, so a model entered in two lists would take the later
      // family's form. Keep each name in one list.
      frame.window = family.form;
    }
  }
  return frame;
}

}  // namespace camsim
