// The records of the model-open cases that are rows (model_open_camera.h): per case, in
// the order [0] of the input picks them, {catalogue record, simulated camera, chip-id
// register (kNoChipPoll: none), chip id where the camera's profile answers none, the
// register's space where it is not the FPGA's}. The body checks that the camera reads
// the register a row names.
#pragma once

#include "model_open_camera.h"

namespace fuzz_models {

// Supplies the fuzz cases with constant tables of cameras to open, one array per case, so a case
// can reach many models without its own code for each. A row ties a catalogue record to the
// simulated camera that stands behind it and to the chip-id read that opening it must produce. The
// tables hold no logic and share no state; the case body takes a row by position and checks the
// register against it. Row order is therefore part of the input format: inserting, moving or
// removing a row changes which camera a stored input opens. Most rows come in pairs, a camera
// followed by its USB2 twin, but several tables break that rhythm.
inline constexpr CameraRecord kCm2805[] = {
    {70, "SIM-M15A4", 0xFF00, 0x492A}, {71, "SIM-M15A4-USB2", 0xFF00, 0x492A}};
// In the order the case's seeds pick them: [0] / 2 % 5 the camera, [0] odd its USB 2 twin.
inline constexpr CameraRecord kCm2809[] = {
    {78, "SIM-M15A8", 0xFF00, 0x1291}, {79, "SIM-M15A8-USB2", 0xFF00, 0x1291},
    {80, "SIM-M15A2", 0xFF00, 0x1291}, {81, "SIM-M15A2-USB2", 0xFF00, 0x1291},
    {82, "SIM-M1537", 0xFFFF, 0x1291}, {83, "SIM-M1537-USB2", 0xFFFF, 0x1291},
    {84, "SIM-M154A", 0xFF00, 0x1291}, {85, "SIM-M154A-USB2", 0xFF00, 0x1291},
    {86, "SIM-M152B", 0xFFFF, 0x1291}, {87, "SIM-M152B-USB2", 0xFFFF, 0x1291}};
// Both rows expect the same read, chip id 0x426A from register 0xFF00, so only the catalogue
// record and the simulated camera change between positions 0 and 1.
inline constexpr CameraRecord kCm2818[] = {
    {96, "SIM-M151C", 0xFF00, 0x426A}, {97, "SIM-M151C-USB2", 0xFF00, 0x426A}};
// Family A10 (both boards), A11 and A9 (both boards).
inline constexpr CameraRecord kCooledA10A11A9[] = {
    {211, "SIM-M12BF", 0xFFFF, 0x1291}, {212, "SIM-M12BF-USB2", 0xFFFF, 0x1291},
    {213, "SIM-M1428", 0xFF00, 0x1291}, {214, "SIM-M1428-USB2", 0xFF00, 0x1291},
    {215, "SIM-M12B7", 0xFFFF, 0x1291}, {216, "SIM-M12B7-USB2", 0xFFFF, 0x1291},
    {217, "SIM-M13DA", 0xFF00, 0x1291}, {218, "SIM-M13DA-USB2", 0xFF00, 0x1291},
    {1009, "SIM-M12E4", 0xFFFF, 0x1291}, {1010, "SIM-M12E4-USB2", 0xFFFF, 0x1291},
    {207, "SIM-M1258", 0xFFFF, 0x1258}, {208, "SIM-M1258-USB2", 0xFFFF, 0x1258},
    {209, "SIM-M1473", 0xFF00, 0x269A}, {210, "SIM-M1473-USB2", 0xFF00, 0x269A}};
// Record 153 appears twice, as SIM-M14DF and as SIM-M14DF-GPS, and the GPS row has no USB2 twin.
// From there on the pairs are shifted by one: position 3 is a USB2 row (154), but position 5 is a
// plain camera (155) and position 6 its twin (156). Odd positions can't be taken to mean USB2 in
// this table. The 23 rows run in three blocks by chip id: nine with 0x432A, eight with 0x1291 and
// six with 0x428A.
inline constexpr CameraRecord kCooledA1A5A3[] = {
    {151, "SIM-M124D", 0xFFFF, 0x432A}, {152, "SIM-M124D-USB2", 0xFFFF, 0x432A},
    {153, "SIM-M14DF", 0xFF00, 0x432A}, {154, "SIM-M14DF-USB2", 0xFF00, 0x432A},
    {153, "SIM-M14DF-GPS", 0xFF00, 0x432A}, {155, "SIM-M1249", 0xFFFF, 0x432A},
    {156, "SIM-M1249-USB2", 0xFFFF, 0x432A}, {157, "SIM-M1465", 0xFF00, 0x432A},
    {158, "SIM-M1465-USB2", 0xFF00, 0x432A}, {171, "SIM-M13AF", 0xFFFF, 0x1291},
    {172, "SIM-M13AF-USB2", 0xFFFF, 0x1291}, {173, "SIM-M1424", 0xFF00, 0x1291},
    {174, "SIM-M1424-USB2", 0xFF00, 0x1291}, {175, "SIM-M12BB", 0xFFFF, 0x1291},
    {176, "SIM-M12BB-USB2", 0xFFFF, 0x1291}, {177, "SIM-M1426", 0xFF00, 0x1291},
    {178, "SIM-M1426-USB2", 0xFF00, 0x1291}, {163, "SIM-M1245", 0xFFFF, 0x428A},
    {164, "SIM-M1245-USB2", 0xFFFF, 0x428A}, {165, "SIM-M1241", 0xFFFF, 0x428A},
    {166, "SIM-M1241-USB2", 0xFFFF, 0x428A}, {167, "SIM-M1441", 0xFF00, 0x428A},
    {168, "SIM-M1441-USB2", 0xFF00, 0x428A}};
// The GPS rows reuse records 169 and 170 with other simulated cameras, and here both twins are
// present, so even positions stay plain and odd ones USB2. The chip id does not settle the
// register: 0x294A is read from 0xFF00 for record 181 but from 0xFFFF for record 179. Both columns
// must be filled in for each new row.
inline constexpr CameraRecord kCooledA2A4A6[] = {
    {159, "SIM-M1509", 0xFF00, 0x2110}, {160, "SIM-M1509-USB2", 0xFF00, 0x2110},
    {161, "SIM-M1485", 0xFF00, 0x2110}, {162, "SIM-M1485-USB2", 0xFF00, 0x2110},
    {169, "SIM-M1435", 0xFF00, 0x585C}, {170, "SIM-M1435-USB2", 0xFF00, 0x585C},
    {169, "SIM-M1435-GPS", 0xFF00, 0x585C}, {170, "SIM-M1435-GPS-USB2", 0xFF00, 0x585C},
    {181, "SIM-M143F", 0xFF00, 0x294A}, {182, "SIM-M143F-USB2", 0xFF00, 0x294A},
    {187, "SIM-M1433", 0xFF00, 0x294A}, {188, "SIM-M1433-USB2", 0xFF00, 0x294A},
    {179, "SIM-M12CF", 0xFFFF, 0x294A}, {180, "SIM-M12CF-USB2", 0xFFFF, 0x294A},
    {183, "SIM-M11FD", 0xFFFF, 0x294A}, {184, "SIM-M11FD-USB2", 0xFFFF, 0x294A},
    {185, "SIM-M121A", 0xFFFF, 0x294A}, {186, "SIM-M121A-USB2", 0xFFFF, 0x294A}};
// A twin's record can't be worked out by adding one: SIM-M124F is 967 and its USB2 twin is 969.
// All twelve rows share chip id 0x432A, while the last four move from register 0xFF00 to 0xFFFF.
inline constexpr CameraRecord kCooledB1600[] = {
    {261, "SIM-M147B", 0xFF00, 0x432A}, {262, "SIM-M147B-USB2", 0xFF00, 0x432A},
    {263, "SIM-M147D", 0xFF00, 0x432A}, {264, "SIM-M147D-USB2", 0xFF00, 0x432A},
    {646, "SIM-M14F1", 0xFF00, 0x432A}, {647, "SIM-M14F1-USB2", 0xFF00, 0x432A},
    {971, "SIM-M14F3", 0xFF00, 0x432A}, {972, "SIM-M14F3-USB2", 0xFF00, 0x432A},
    {967, "SIM-M124F", 0xFFFF, 0x432A}, {969, "SIM-M124F-USB2", 0xFFFF, 0x432A},
    {973, "SIM-M124B", 0xFFFF, 0x432A}, {974, "SIM-M124B-USB2", 0xFFFF, 0x432A}};
// One register and one chip id serve all four rows, so a failure on a single row points at its
// record or its simulated camera rather than at the expected read.
inline constexpr CameraRecord kCooledB1920[] = {
    {648, "SIM-M1505", 0xFF00, 0x2110}, {649, "SIM-M1505-USB2", 0xFF00, 0x2110},
    {650, "SIM-M1503", 0xFF00, 0x2110}, {651, "SIM-M1503-USB2", 0xFF00, 0x2110}};
// The last pair, 841 and 842, expects register 0xFFFF, where the four rows before it expect
// 0xFF00. The chip id stays 0x1291 throughout, so the register is what the check can tell them
// apart by.
inline constexpr CameraRecord kCooledB2992[] = {
    {654, "SIM-M141E", 0xFF00, 0x1291}, {655, "SIM-M141E-USB2", 0xFF00, 0x1291},
    {656, "SIM-M141C", 0xFF00, 0x1291}, {657, "SIM-M141C-USB2", 0xFF00, 0x1291},
    {841, "SIM-M12BD", 0xFFFF, 0x1291}, {842, "SIM-M12BD-USB2", 0xFFFF, 0x1291}};
// Rows are not sorted by record: 977 and 978 sit at positions 6 and 7, ahead of 975 and 976 at 8
// and 9. Sorting them would send existing inputs to other cameras.
inline constexpr CameraRecord kCooledB3200[] = {
    {265, "SIM-M13EC", 0xFF00, 0x428A}, {266, "SIM-M13EC-USB2", 0xFF00, 0x428A},
    {267, "SIM-M13EE", 0xFF00, 0x428A}, {268, "SIM-M13EE-USB2", 0xFF00, 0x428A},
    {652, "SIM-M13E4", 0xFF00, 0x428A}, {653, "SIM-M13E4-USB2", 0xFF00, 0x428A},
    {977, "SIM-M13E6", 0xFF00, 0x428A}, {978, "SIM-M13E6-USB2", 0xFF00, 0x428A},
    {975, "SIM-M1247", 0xFFFF, 0x428A}, {976, "SIM-M1247-USB2", 0xFFFF, 0x428A},
    {979, "SIM-M1243", 0xFFFF, 0x428A}, {980, "SIM-M1243-USB2", 0xFFFF, 0x428A}};
// Register and chip id change together here: 0x585A goes with 0xFF00 and 0x485A with 0xFFFF.
// Changing one column without the other would describe a read that neither pair makes.
inline constexpr CameraRecord kCooledB3840[] = {
    {839, "SIM-M1449", 0xFF00, 0x585A}, {840, "SIM-M1449-USB2", 0xFF00, 0x585A},
    {837, "SIM-M12F6", 0xFFFF, 0x485A}, {838, "SIM-M12F6-USB2", 0xFFFF, 0x485A}};
// The first four rows read the chip id from 0xFF00 and the other eight from 0xFFFF, all with
// 0x294A. The record order jumps as well, from 846 at position 3 to 843 at position 4.
inline constexpr CameraRecord kCooledB4128[] = {
    {658, "SIM-M1439", 0xFF00, 0x294A}, {659, "SIM-M1439-USB2", 0xFF00, 0x294A},
    {845, "SIM-M143B", 0xFF00, 0x294A}, {846, "SIM-M143B-USB2", 0xFF00, 0x294A},
    {843, "SIM-M12D1", 0xFFFF, 0x294A}, {844, "SIM-M12D1-USB2", 0xFFFF, 0x294A},
    {981, "SIM-M11FF", 0xFFFF, 0x294A}, {982, "SIM-M11FF-USB2", 0xFFFF, 0x294A},
    {983, "SIM-M121C", 0xFFFF, 0x294A}, {984, "SIM-M121C-USB2", 0xFFFF, 0x294A},
    {847, "SIM-M1318", 0xFFFF, 0x294A}, {848, "SIM-M1318-USB2", 0xFFFF, 0x294A}};
// Records 987 and 988 come after 991 and 992, at positions 6 and 7, so the position has to be
// counted in the table and not derived from the record number.
inline constexpr CameraRecord kCooledB4640[] = {
    {985, "SIM-M1064", 0xFFFF, 0x1200}, {986, "SIM-M1064-USB2", 0xFFFF, 0x1200},
    {989, "SIM-M1063", 0xFFFF, 0x1200}, {990, "SIM-M1063-USB2", 0xFFFF, 0x1200},
    {991, "SIM-M11F0", 0xFFFF, 0x1200}, {992, "SIM-M11F0-USB2", 0xFFFF, 0x1200},
    {987, "SIM-M11F4", 0xFFFF, 0x1200}, {988, "SIM-M11F4-USB2", 0xFFFF, 0x1200},
    {993, "SIM-M11F2", 0xFFFF, 0x1200}, {994, "SIM-M11F2-USB2", 0xFFFF, 0x1200}};
// These are the same two register and chip-id combinations that close kCooledA10A11A9, 0xFFFF with
// 0x1258 and 0xFF00 with 0x269A, under different catalogue records.
inline constexpr CameraRecord kCooledB5280[] = {
    {1003, "SIM-M125A", 0xFFFF, 0x1258}, {1004, "SIM-M125A-USB2", 0xFFFF, 0x1258},
    {1005, "SIM-M146D", 0xFF00, 0x269A}, {1006, "SIM-M146D-USB2", 0xFF00, 0x269A}};
// Two kinds of read share this table. Positions 0 to 7 expect 0x183A from 0xFF00, and positions 8
// to 11 expect 0x230B from 0xFFFF.
inline constexpr CameraRecord kCooledB5440[] = {
    {269, "SIM-M13F0", 0xFF00, 0x183A}, {270, "SIM-M13F0-USB2", 0xFF00, 0x183A},
    {271, "SIM-M13F2", 0xFF00, 0x183A}, {272, "SIM-M13F2-USB2", 0xFF00, 0x183A},
    {997, "SIM-M1422", 0xFF00, 0x183A}, {998, "SIM-M1422-USB2", 0xFF00, 0x183A},
    {1001, "SIM-M1420", 0xFF00, 0x183A}, {1002, "SIM-M1420-USB2", 0xFF00, 0x183A},
    {995, "SIM-M11EE", 0xFFFF, 0x230B}, {996, "SIM-M11EE-USB2", 0xFFFF, 0x230B},
    {999, "SIM-M1116", 0xFFFF, 0x230B}, {1000, "SIM-M1116-USB2", 0xFFFF, 0x230B}};
// Half of the eight rows use 0xFF00 and half 0xFFFF, with the same chip id, so the case covers
// both registers for one id.
inline constexpr CameraRecord kCooledB6224[] = {
    {660, "SIM-M13DE", 0xFF00, 0x1291}, {661, "SIM-M13DE-USB2", 0xFF00, 0x1291},
    {662, "SIM-M13DC", 0xFF00, 0x1291}, {663, "SIM-M13DC-USB2", 0xFF00, 0x1291},
    {849, "SIM-M12C1", 0xFFFF, 0x1291}, {850, "SIM-M12C1-USB2", 0xFFFF, 0x1291},
    {851, "SIM-M12B9", 0xFFFF, 0x1291}, {852, "SIM-M12B9-USB2", 0xFFFF, 0x1291}};
// The register is the same in all six rows and the chip id is what changes, from 0x287A to 0x426A
// at position 4. That second id is paired with 0xFF00 in kCm2818 but with 0xFFFF here.
inline constexpr CameraRecord kCooledB720[] = {
    {1021, "SIM-M1365", 0xFFFF, 0x287A}, {1022, "SIM-M1365-USB2", 0xFFFF, 0x287A},
    {257, "SIM-M139D", 0xFFFF, 0x287A}, {258, "SIM-M139D-USB2", 0xFFFF, 0x287A},
    {259, "SIM-M139F", 0xFFFF, 0x426A}, {260, "SIM-M139F-USB2", 0xFFFF, 0x426A}};
// Only the pair 1007 and 1008 expects register 0xFFFF; the four rows before it expect 0xFF00 for
// the same chip id.
inline constexpr CameraRecord kCooledB8256[] = {
    {273, "SIM-M13FC", 0xFF00, 0x492A}, {274, "SIM-M13FC-USB2", 0xFF00, 0x492A},
    {664, "SIM-M143D", 0xFF00, 0x492A}, {665, "SIM-M143D-USB2", 0xFF00, 0x492A},
    {1007, "SIM-M12AB", 0xFFFF, 0x492A}, {1008, "SIM-M12AB-USB2", 0xFFFF, 0x492A}};
// The first pair answers 0x1605 and the other two pairs 0x432A, all from register 0xFF00, so the
// register check alone does not separate them.
inline constexpr CameraRecord kCooledC[] = {
    {492, "SIM-M13EA", 0xFF00, 0x1605}, {493, "SIM-M13EA-USB2", 0xFF00, 0x1605},
    {494, "SIM-M14EF", 0xFF00, 0x432A}, {495, "SIM-M14EF-USB2", 0xFF00, 0x432A},
    {496, "SIM-M14ED", 0xFF00, 0x432A}, {497, "SIM-M14ED-USB2", 0xFF00, 0x432A}};
// The expected read equals that of kCooledB1920, 0x2110 from 0xFF00; what is new is the four
// records, 498 to 501, and their simulated cameras.
inline constexpr CameraRecord kCooledC1920[] = {
    {498, "SIM-M14F7", 0xFF00, 0x2110}, {499, "SIM-M14F7-USB2", 0xFF00, 0x2110},
    {500, "SIM-M14F5", 0xFF00, 0x2110}, {501, "SIM-M14F5-USB2", 0xFF00, 0x2110}};
// Unlike kCooledB2992, which also has a 0xFFFF pair, this table stays with register 0xFF00 in all
// four rows.
inline constexpr CameraRecord kCooledC2992[] = {
    {506, "SIM-M1416", 0xFF00, 0x1291}, {507, "SIM-M1416-USB2", 0xFF00, 0x1291},
    {508, "SIM-M1414", 0xFF00, 0x1291}, {509, "SIM-M1414-USB2", 0xFF00, 0x1291}};
inline constexpr CameraRecord kCooledC3200[] = {
    {502, "SIM-M1308", 0xFF00, 0x428A}, {503, "SIM-M1308-USB2", 0xFF00, 0x428A},
    {504, "SIM-M130C", 0xFF00, 0x428A}, {505, "SIM-M130C-USB2", 0xFF00, 0x428A}};
// The two combinations of kCooledB3840 return in the opposite order: the 0xFFFF pair with 0x485A
// comes first, then the 0xFF00 pair with 0x585A.
inline constexpr CameraRecord kCooledC3840[] = {
    {785, "SIM-M1310", 0xFFFF, 0x485A}, {786, "SIM-M1310-USB2", 0xFFFF, 0x485A},
    {787, "SIM-M1447", 0xFF00, 0x585A}, {788, "SIM-M1447-USB2", 0xFF00, 0x585A}};
inline constexpr CameraRecord kCooledC4128[] = {
    {510, "SIM-M1437", 0xFF00, 0x294A}, {511, "SIM-M1437-USB2", 0xFF00, 0x294A},
    {512, "SIM-M140E", 0xFF00, 0x294A}, {513, "SIM-M140E-USB2", 0xFF00, 0x294A}};
// With a single pair, the position decides only between the camera and its USB2 twin.
inline constexpr CameraRecord kCooledC4640[] = {
    {789, "SIM-M12D4", 0xFFFF, 0x1200}, {790, "SIM-M12D4-USB2", 0xFFFF, 0x1200}};
inline constexpr CameraRecord kCooledC5280[] = {
    {518, "SIM-M1471", 0xFF00, 0x269A}, {519, "SIM-M1471-USB2", 0xFF00, 0x269A}};
// Only the 0xFF00 and 0x183A combination occurs here, whereas kCooledB5440 mixes it with 0xFFFF
// and 0x230B.
inline constexpr CameraRecord kCooledC5440[] = {
    {514, "SIM-M141A", 0xFF00, 0x183A}, {515, "SIM-M141A-USB2", 0xFF00, 0x183A},
    {516, "SIM-M1418", 0xFF00, 0x183A}, {517, "SIM-M1418-USB2", 0xFF00, 0x183A}};
inline constexpr CameraRecord kCooledC6224[] = {
    {520, "SIM-M1412", 0xFF00, 0x1291}, {521, "SIM-M1412-USB2", 0xFF00, 0x1291},
    {522, "SIM-M1410", 0xFF00, 0x1291}, {523, "SIM-M1410-USB2", 0xFF00, 0x1291}};
// The register changes between the pairs while the chip id does not: records 791 and 792 expect
// 0xFFFF, 793 and 794 expect 0xFF00.
inline constexpr CameraRecord kCooledC8256[] = {
    {791, "SIM-M1306", 0xFFFF, 0x492A}, {792, "SIM-M1306-USB2", 0xFFFF, 0x492A},
    {793, "SIM-M140C", 0xFF00, 0x492A}, {794, "SIM-M140C-USB2", 0xFF00, 0x492A}};
// The last digit of the chip id follows the register: 0x990A goes with 0xFFFF and 0x990B with
// 0xFF00. The 0xFF00 rows are positions 8 to 11, in the middle of the table, so the closing pair
// 1019 and 1020 is back on 0xFFFF.
inline constexpr CameraRecord kCooledCSwir[] = {
    {670, "SIM-M13F8", 0xFFFF, 0x990A}, {671, "SIM-M13F8-USB2", 0xFFFF, 0x990A},
    {1023, "SIM-M138A", 0xFFFF, 0x990A}, {1024, "SIM-M138A-USB2", 0xFFFF, 0x990A},
    {678, "SIM-M144B", 0xFFFF, 0x990A}, {679, "SIM-M144B-USB2", 0xFFFF, 0x990A},
    {676, "SIM-M13BF", 0xFFFF, 0x990A}, {677, "SIM-M13BF-USB2", 0xFFFF, 0x990A},
    {674, "SIM-M14E9", 0xFF00, 0x990B}, {675, "SIM-M14E9-USB2", 0xFF00, 0x990B},
    {680, "SIM-M14E7", 0xFF00, 0x990B}, {681, "SIM-M14E7-USB2", 0xFF00, 0x990B},
    {1019, "SIM-M1332", 0xFFFF, 0x990A}, {1020, "SIM-M1332-USB2", 0xFFFF, 0x990A}};
// Records 672 and 673 fall between the numbers used in kCooledCSwir but have their own table, with
// chip id 0x331B.
inline constexpr CameraRecord kCooledCSwirFpga[] = {
    {672, "SIM-M1592", 0xFF00, 0x331B}, {673, "SIM-M1592-USB2", 0xFF00, 0x331B}};
// Records from the 600s and the 800s alternate pair by pair, for example 634 and 635, then 825 and
// 826, then 636 and 637. All 14 rows expect 0x1200 from 0xFF00.
inline constexpr CameraRecord kCooledD2048[] = {
    {634, "SIM-M13C4", 0xFF00, 0x1200}, {635, "SIM-M13C4-USB2", 0xFF00, 0x1200},
    {825, "SIM-M12EE", 0xFF00, 0x1200}, {826, "SIM-M12EE-USB2", 0xFF00, 0x1200},
    {636, "SIM-M13D6", 0xFF00, 0x1200}, {637, "SIM-M13D6-USB2", 0xFF00, 0x1200},
    {827, "SIM-M12F0", 0xFF00, 0x1200}, {828, "SIM-M12F0-USB2", 0xFF00, 0x1200},
    {638, "SIM-M13D8", 0xFF00, 0x1200}, {639, "SIM-M13D8-USB2", 0xFF00, 0x1200},
    {829, "SIM-M12F2", 0xFF00, 0x1200}, {830, "SIM-M12F2-USB2", 0xFF00, 0x1200},
    {668, "SIM-M14A5", 0xFF00, 0x1200}, {669, "SIM-M14A5-USB2", 0xFF00, 0x1200}};
// The register switches to 0xFFFF for the last pair only, at positions 6 and 7; the chip id is
// 0x1291 in every row.
inline constexpr CameraRecord kCooledDLarge[] = {
    {640, "SIM-M1507", 0xFF00, 0x1291}, {641, "SIM-M1507-USB2", 0xFF00, 0x1291},
    {642, "SIM-M1594", 0xFF00, 0x1291}, {643, "SIM-M1594-USB2", 0xFF00, 0x1291},
    {644, "SIM-M1515", 0xFF00, 0x1291}, {645, "SIM-M1515-USB2", 0xFF00, 0x1291},
    {831, "SIM-M12EC", 0xFFFF, 0x1291}, {832, "SIM-M12EC-USB2", 0xFFFF, 0x1291}};
// Record 330 stands in four of the five rows, at positions 0, 2, 3 and 4. Those rows agree in
// register and chip id as well, so the simulated camera's name is the only thing that makes them
// different cases. Removing them as duplicates would lose that coverage.
inline constexpr CameraRecord kOnboardIsp[] = {
    {330, "SIM-M11D0", 0xFFFF, 0x273A}, {331, "SIM-M11D0-USB2", 0xFFFF, 0x273A},
    {330, "SIM-M11D0-V0201", 0xFFFF, 0x273A}, {330, "SIM-M11D0-V0FFF", 0xFFFF, 0x273A},
    {330, "SIM-M11D0-V1000", 0xFFFF, 0x273A}};
// Records 386 and 387 are skipped between 385 and 388 because they are in kOnboardIsp183a, with a
// different chip id. Within this table the first pair answers 0x1254 and the other two 0x1252.
inline constexpr CameraRecord kOnboardIsp1252[] = {
    {382, "SIM-M128D", 0xFFFF, 0x1254}, {383, "SIM-M128D-USB2", 0xFFFF, 0x1254},
    {384, "SIM-M1252", 0xFFFF, 0x1252}, {385, "SIM-M1252-USB2", 0xFFFF, 0x1252},
    {388, "SIM-M1254", 0xFFFF, 0x1252}, {389, "SIM-M1254-USB2", 0xFFFF, 0x1252}};
// Six of the nine rows open record 386: the plain one at position 0 and the five named variants at
// positions 4 to 8. Record 390 has just its USB2 twin beside it.
inline constexpr CameraRecord kOnboardIsp183a[] = {
    {386, "SIM-M1122", 0xFFFF, 0x183A}, {387, "SIM-M1122-USB2", 0xFFFF, 0x183A},
    {390, "SIM-M1328", 0xFFFF, 0x183A}, {391, "SIM-M1328-USB2", 0xFFFF, 0x183A},
    {386, "SIM-M1122-V0200", 0xFFFF, 0x183A}, {386, "SIM-M1122-V0204", 0xFFFF, 0x183A},
    {386, "SIM-M1122-V04FF", 0xFFFF, 0x183A}, {386, "SIM-M1122-V0500", 0xFFFF, 0x183A},
    {386, "SIM-M1122-V1000", 0xFFFF, 0x183A}};
// The three variants at the end all belong to record 346; records 348 and 350 are opened in one
// form each, plus their twins.
inline constexpr CameraRecord kOnboardIsp230b[] = {
    {346, "SIM-M111A", 0xFFFF, 0x230B}, {347, "SIM-M111A-USB2", 0xFFFF, 0x230B},
    {348, "SIM-M1217", 0xFFFF, 0x230B}, {349, "SIM-M1217-USB2", 0xFFFF, 0x230B},
    {350, "SIM-M134B", 0xFFFF, 0x230B}, {351, "SIM-M134B-USB2", 0xFFFF, 0x230B},
    {346, "SIM-M111A-V01FF", 0xFFFF, 0x230B}, {346, "SIM-M111A-V0500", 0xFFFF, 0x230B},
    {346, "SIM-M111A-V1000", 0xFFFF, 0x230B}};
// Two cameras have variants here, two each for records 366 and 378. They follow the three pairs,
// so positions 0 to 5 keep the plain and USB2 alternation and positions 6 to 9 do not.
inline constexpr CameraRecord kOnboardIsp250a[] = {
    {340, "SIM-M111C", 0xFFFF, 0x250A}, {341, "SIM-M111C-USB2", 0xFFFF, 0x250A},
    {366, "SIM-M116A", 0xFFFF, 0x250A}, {367, "SIM-M116A-USB2", 0xFFFF, 0x250A},
    {378, "SIM-M118A", 0xFFFF, 0x250A}, {379, "SIM-M118A-USB2", 0xFFFF, 0x250A},
    {366, "SIM-M116A-V0201", 0xFFFF, 0x250A}, {366, "SIM-M116A-V1000", 0xFFFF, 0x250A},
    {378, "SIM-M118A-V0202", 0xFFFF, 0x250A}, {378, "SIM-M118A-V0FFF", 0xFFFF, 0x250A}};
// Record 336 is opened five times, once plain and four times as a variant, while 342 has no
// variants.
inline constexpr CameraRecord kOnboardIsp264a[] = {
    {336, "SIM-M1138", 0xFFFF, 0x264A}, {337, "SIM-M1138-USB2", 0xFFFF, 0x264A},
    {342, "SIM-M114C", 0xFFFF, 0x264A}, {343, "SIM-M114C-USB2", 0xFFFF, 0x264A},
    {336, "SIM-M1138-V01FF", 0xFFFF, 0x264A}, {336, "SIM-M1138-V0300", 0xFFFF, 0x264A},
    {336, "SIM-M1138-V0FFF", 0xFFFF, 0x264A}, {336, "SIM-M1138-V1000", 0xFFFF, 0x264A}};
inline constexpr CameraRecord kOnboardIsp294a[] = {
    {352, "SIM-M1314", 0xFFFF, 0x294A}, {353, "SIM-M1314-USB2", 0xFFFF, 0x294A}};
// Variants sit next to their camera instead of at the end of the table, which breaks the
// alternation early: position 2 is a variant of 334, position 3 is plain 356 and position 4 its
// twin 357. A new variant added beside its camera moves all rows after it, while one added at the
// end moves none.
inline constexpr CameraRecord kOnboardIsp334b[] = {
    {334, "SIM-M1304", 0xFFFF, 0x334B}, {335, "SIM-M1304-USB2", 0xFFFF, 0x334B},
    {334, "SIM-M1304-V0400", 0xFFFF, 0x334B}, {356, "SIM-M11FA", 0xFFFF, 0x334B},
    {357, "SIM-M11FA-USB2", 0xFFFF, 0x334B}, {356, "SIM-M11FA-V0200", 0xFFFF, 0x334B},
    {356, "SIM-M11FA-V0400", 0xFFFF, 0x334B}, {356, "SIM-M11FA-V1000", 0xFFFF, 0x334B},
    {358, "SIM-M12CB", 0xFFFF, 0x334B}, {359, "SIM-M12CB-USB2", 0xFFFF, 0x334B},
    {358, "SIM-M12CB-V0400", 0xFFFF, 0x334B}};
// Three chip ids appear in turn: 0x585C, 0x676C and then 0x678E for the last four rows. Records
// 376 and 377 come before 362, so the blocks follow the chip id and not the record.
inline constexpr CameraRecord kOnboardIspB[] = {
    {360, "SIM-M1388", 0xFFFF, 0x585C}, {361, "SIM-M1388-USB2", 0xFFFF, 0x585C},
    {376, "SIM-M14CA", 0xFFFF, 0x676C}, {377, "SIM-M14CA-USB2", 0xFFFF, 0x676C},
    {362, "SIM-M13A9", 0xFFFF, 0x678E}, {363, "SIM-M13A9-USB2", 0xFFFF, 0x678E},
    {364, "SIM-M14A9", 0xFFFF, 0x678E}, {365, "SIM-M14A9-USB2", 0xFFFF, 0x678E}};
// The chip id is 0x1254, not the digits in the table or camera name; the names can't be used to
// fill in that column.
inline constexpr CameraRecord kOnboardIspCmodel1256[] = {
    {394, "SIM-M1256", 0xFFFF, 0x1254}, {395, "SIM-M1256-USB2", 0xFFFF, 0x1254}};
inline constexpr CameraRecord kOnboardIspCmodel13ad[] = {
    {396, "SIM-M13AD", 0xFFFF, 0x511A}, {397, "SIM-M13AD-USB2", 0xFFFF, 0x511A}};
// Records run without a gap from 398 to 407, so here the record is 398 plus the position: position
// 7 gives 405, SIM-M1322-USB2.
inline constexpr CameraRecord kOnboardIspCmodel294a[] = {
    {398, "SIM-M1312", 0xFFFF, 0x294A}, {399, "SIM-M1312-USB2", 0xFFFF, 0x294A},
    {400, "SIM-M1324", 0xFFFF, 0x294A}, {401, "SIM-M1324-USB2", 0xFFFF, 0x294A},
    {402, "SIM-M1300", 0xFFFF, 0x294A}, {403, "SIM-M1300-USB2", 0xFFFF, 0x294A},
    {404, "SIM-M1322", 0xFFFF, 0x294A}, {405, "SIM-M1322-USB2", 0xFFFF, 0x294A},
    {406, "SIM-M138E", 0xFFFF, 0x294A}, {407, "SIM-M138E-USB2", 0xFFFF, 0x294A}};
// These rows expect register 0xFF00, whereas the other kOnboardIsp tables expect 0xFFFF.
inline constexpr CameraRecord kOnboardIspIoLine[] = {
    {344, "SIM-M14B0", 0xFF00, 0x541A}, {345, "SIM-M14B0-USB2", 0xFF00, 0x541A},
    {380, "SIM-M14B4", 0xFF00, 0x541A}, {381, "SIM-M14B4-USB2", 0xFF00, 0x541A},
    {392, "SIM-M14B8", 0xFF00, 0x541A}, {393, "SIM-M14B8-USB2", 0xFF00, 0x541A}};
// Register and chip id match kOnboardIsp250a, but the table exercises one camera in depth: five
// rows for record 332 and one for its twin 333.
inline constexpr CameraRecord kOnboardIspOc02[] = {
    {332, "SIM-M11C0", 0xFFFF, 0x250A}, {333, "SIM-M11C0-USB2", 0xFFFF, 0x250A},
    {332, "SIM-M11C0-V0201", 0xFFFF, 0x250A}, {332, "SIM-M11C0-V0202", 0xFFFF, 0x250A},
    {332, "SIM-M11C0-V0FFF", 0xFFFF, 0x250A}, {332, "SIM-M11C0-V1000", 0xFFFF, 0x250A}};
// Five rows share record 338 and differ only in the simulated camera; the USB2 twin at position 1
// is opened in a single form.
inline constexpr CameraRecord kOnboardIspOc05[] = {
    {338, "SIM-M113A", 0xFFFF, 0x123A}, {339, "SIM-M113A-USB2", 0xFFFF, 0x123A},
    {338, "SIM-M113A-V0100", 0xFFFF, 0x123A}, {338, "SIM-M113A-V01FF", 0xFFFF, 0x123A},
    {338, "SIM-M113A-V0FFF", 0xFFFF, 0x123A}, {338, "SIM-M113A-V1000", 0xFFFF, 0x123A}};
// Position 1 is the only row that is not record 354, so most positions go to variants of one
// camera.
inline constexpr CameraRecord kOnboardIspOc13[] = {
    {354, "SIM-M116C", 0xFFFF, 0x274A}, {355, "SIM-M116C-USB2", 0xFFFF, 0x274A},
    {354, "SIM-M116C-V01FF", 0xFFFF, 0x274A}, {354, "SIM-M116C-V0300", 0xFFFF, 0x274A},
    {354, "SIM-M116C-V0FFF", 0xFFFF, 0x274A}, {354, "SIM-M116C-V1000", 0xFFFF, 0x274A}};
inline constexpr CameraRecord kOnboardIspOc20[] = {
    {370, "SIM-M12C7", 0xFFFF, 0x533B}, {371, "SIM-M12C7-USB2", 0xFFFF, 0x533B}};
// Again one record, 372, carries the plain row and four variants, all of them with the same
// expected chip id 0x226A.
inline constexpr CameraRecord kOnboardIspOc21[] = {
    {372, "SIM-M1134", 0xFFFF, 0x226A}, {373, "SIM-M1134-USB2", 0xFFFF, 0x226A},
    {372, "SIM-M1134-V01FF", 0xFFFF, 0x226A}, {372, "SIM-M1134-V0400", 0xFFFF, 0x226A},
    {372, "SIM-M1134-V0FFF", 0xFFFF, 0x226A}, {372, "SIM-M1134-V1000", 0xFFFF, 0x226A}};
inline constexpr CameraRecord kOnboardIspOc22[] = {
    {374, "SIM-M132B", 0xFFFF, 0x577B}, {375, "SIM-M132B-USB2", 0xFFFF, 0x577B}};
// The two pairs share a register but not a chip id: 0x1200 for records 312 and 313, 0x1252 for 322
// and 323.
inline constexpr CameraRecord kUncooledA1200[] = {
    {312, "SIM-M4002", 0xFFFF, 0x1200}, {313, "SIM-M4002-USB2", 0xFFFF, 0x1200},
    {322, "SIM-M1233", 0xFFFF, 0x1252}, {323, "SIM-M1233-USB2", 0xFFFF, 0x1252}};
inline constexpr CameraRecord kUncooledA183a[] = {
    {275, "SIM-M14FB", 0xFFFF, 0x183A}, {276, "SIM-M14FB-USB2", 0xFFFF, 0x183A},
    {318, "SIM-M11DE", 0xFFFF, 0x183A}, {319, "SIM-M11DE-USB2", 0xFFFF, 0x183A},
    {320, "SIM-M1110", 0xFFFF, 0x183A}, {321, "SIM-M1110-USB2", 0xFFFF, 0x183A},
    {432, "SIM-M114E", 0xFFFF, 0x183A}, {433, "SIM-M114E-USB2", 0xFFFF, 0x183A}};
// The ninth row, record 309, has no USB2 twin. The next number, 310, belongs to another camera in
// kUncooledA3037. A scheme that counts pairs, such as the one used for kCm2809, would not reach
// this row with nine entries divided by two.
inline constexpr CameraRecord kUncooledA230b[] = {
    {287, "SIM-M1144", 0xFFFF, 0x230B}, {288, "SIM-M1144-USB2", 0xFFFF, 0x230B},
    {293, "SIM-M4006", 0xFFFF, 0x230B}, {294, "SIM-M4006-USB2", 0xFFFF, 0x230B},
    {422, "SIM-M1152", 0xFFFF, 0x230B}, {423, "SIM-M1152-USB2", 0xFFFF, 0x230B},
    {426, "SIM-M1154", 0xFFFF, 0x230B}, {427, "SIM-M1154-USB2", 0xFFFF, 0x230B},
    {309, "SIM-M136E", 0xFFFF, 0x230B}};
inline constexpr CameraRecord kUncooledA250a[] = {
    {299, "SIM-M10A9", 0xFFFF, 0x250A}, {300, "SIM-M10A9-USB2", 0xFFFF, 0x250A},
    {303, "SIM-M10A8", 0xFFFF, 0x250A}, {304, "SIM-M10A8-USB2", 0xFFFF, 0x250A},
    {314, "SIM-M1201", 0xFFFF, 0x250A}, {315, "SIM-M1201-USB2", 0xFFFF, 0x250A}};
inline constexpr CameraRecord kUncooledA264a[] = {
    {295, "SIM-M1174", 0xFFFF, 0x264A}, {296, "SIM-M1174-USB2", 0xFFFF, 0x264A},
    {301, "SIM-M1172", 0xFFFF, 0x264A}, {302, "SIM-M1172-USB2", 0xFFFF, 0x264A}};
inline constexpr CameraRecord kUncooledA273a[] = {
    {285, "SIM-M11CE", 0xFFFF, 0x273A}, {286, "SIM-M11CE-USB2", 0xFFFF, 0x273A}};
inline constexpr CameraRecord kUncooledA287a[] = {
    {277, "SIM-M116E", 0xFFFF, 0x287A}, {278, "SIM-M116E-USB2", 0xFFFF, 0x287A},
    {279, "SIM-M1170", 0xFFFF, 0x287A}, {280, "SIM-M1170-USB2", 0xFFFF, 0x287A},
    {418, "SIM-M117E", 0xFFFF, 0x287A}, {419, "SIM-M117E-USB2", 0xFFFF, 0x287A},
    {420, "SIM-M1180", 0xFFFF, 0x287A}, {421, "SIM-M1180-USB2", 0xFFFF, 0x287A}};
// The second pair answers 0x492A although the first answers 0x294A, and it has the lower records,
// 326 and 327 after 328 and 329.
inline constexpr CameraRecord kUncooledA294a[] = {
    {328, "SIM-M1343", 0xFFFF, 0x294A}, {329, "SIM-M1343-USB2", 0xFFFF, 0x294A},
    {326, "SIM-M12E6", 0xFFFF, 0x492A}, {327, "SIM-M12E6-USB2", 0xFFFF, 0x492A}};
// These rows name kSensorI2c because their chip-id register is in the sensor's space and not the
// FPGA's; without the fifth value, the row would fall back to the default space and the check
// would look for the read in the wrong place. Positions 0 to 7 expect register 0x3037, positions 8
// and 9 expect 0x3484. Records 1060 and 1061 carry kNoChipPoll, so they have no register to check,
// and their id of 0 and omitted space are just fillers.
inline constexpr CameraRecord kUncooledA3037[] = {
    {307, "SIM-M10F8", 0x3037, 0x0007, kSensorI2c},
    {308, "SIM-M10F8-USB2", 0x3037, 0x0007, kSensorI2c},
    {310, "SIM-M4000", 0x3037, 0x0007, kSensorI2c},
    {311, "SIM-M4000-USB2", 0x3037, 0x0007, kSensorI2c},
    {428, "SIM-M1150", 0x3037, 0x0007, kSensorI2c},
    {429, "SIM-M1150-USB2", 0x3037, 0x0007, kSensorI2c},
    {430, "SIM-M1100", 0x3037, 0x0007, kSensorI2c},
    {431, "SIM-M1100-USB2", 0x3037, 0x0007, kSensorI2c},
    {297, "SIM-M4008", 0x3484, 0x0023, kSensorI2c},
    {298, "SIM-M4008-USB2", 0x3484, 0x0023, kSensorI2c},
    {1060, "SIM-M3731", kNoChipPoll, 0}, {1061, "SIM-M3731-USB2", kNoChipPoll, 0}};
// Two sensor registers are covered, each with its own id: 0x3054 with 0x0067 for the first four
// rows and 0x3010 with 0x0039 for the last four.
inline constexpr CameraRecord kUncooledA3054[] = {
    {281, "SIM-M110D", 0x3054, 0x0067, kSensorI2c},
    {282, "SIM-M110D-USB2", 0x3054, 0x0067, kSensorI2c},
    {283, "SIM-M11F8", 0x3054, 0x0067, kSensorI2c},
    {284, "SIM-M11F8-USB2", 0x3054, 0x0067, kSensorI2c},
    {291, "SIM-M3723", 0x3010, 0x0039, kSensorI2c},
    {292, "SIM-M3723-USB2", 0x3010, 0x0039, kSensorI2c},
    {424, "SIM-M400C", 0x3010, 0x0039, kSensorI2c},
    {425, "SIM-M400C-USB2", 0x3010, 0x0039, kSensorI2c}};
// The expected read is the one in kOnboardIspIoLine, 0x541A from 0xFF00, with other records.
inline constexpr CameraRecord kUncooledA541a[] = {
    {305, "SIM-M14B2", 0xFF00, 0x541A}, {306, "SIM-M14B2-USB2", 0xFF00, 0x541A},
    {316, "SIM-M14B6", 0xFF00, 0x541A}, {317, "SIM-M14B6-USB2", 0xFF00, 0x541A},
    {324, "SIM-M14BA", 0xFF00, 0x541A}, {325, "SIM-M14BA-USB2", 0xFF00, 0x541A}};
inline constexpr CameraRecord kUncooledAUa08[] = {
    {289, "SIM-M14D2", 0xFFFF, 0x174A}, {290, "SIM-M14D2-USB2", 0xFFFF, 0x174A}};
// The chip id ends in A, 0x230A, and differs from the 0x230B of kUncooledA230b by that one digit,
// so the two are easy to mix up when copying rows.
inline constexpr CameraRecord kUncooledB1007[] = {
    {1071, "SIM-M1007", 0xFFFF, 0x230A}, {1072, "SIM-M1007-USB2", 0xFFFF, 0x230A}};
inline constexpr CameraRecord kUncooledB1104[] = {
    {722, "SIM-M1104", 0xFFFF, 0x1200}, {723, "SIM-M1104-USB2", 0xFFFF, 0x1200},
    {728, "SIM-M1102", 0xFFFF, 0x1200}, {729, "SIM-M1102-USB2", 0xFFFF, 0x1200},
    {957, "SIM-M1158", 0xFFFF, 0x1200}, {958, "SIM-M1158-USB2", 0xFFFF, 0x1200}};
inline constexpr CameraRecord kUncooledB1156[] = {
    {955, "SIM-M1156", 0xFFFF, 0x230A}, {956, "SIM-M1156-USB2", 0xFFFF, 0x230A}};
// The last pair, 766 and 767, answers 0x385A where the four rows before it answer 0x290A.
inline constexpr CameraRecord kUncooledB115e[] = {
    {762, "SIM-M115E", 0xFFFF, 0x290A}, {763, "SIM-M115E-USB2", 0xFFFF, 0x290A},
    {764, "SIM-M1160", 0xFFFF, 0x290A}, {765, "SIM-M1160-USB2", 0xFFFF, 0x290A},
    {766, "SIM-M117A", 0xFFFF, 0x385A}, {767, "SIM-M117A-USB2", 0xFFFF, 0x385A}};
inline constexpr CameraRecord kUncooledB1184[] = {
    {724, "SIM-M1184", 0xFFFF, 0x1200}, {725, "SIM-M1184-USB2", 0xFFFF, 0x1200},
    {730, "SIM-M1182", 0xFFFF, 0x1200}, {731, "SIM-M1182-USB2", 0xFFFF, 0x1200}};
inline constexpr CameraRecord kUncooledB11c6[] = {
    {718, "SIM-M11C6", 0xFFFF, 0x294A}, {719, "SIM-M11C6-USB2", 0xFFFF, 0x294A},
    {720, "SIM-M121E", 0xFFFF, 0x294A}, {721, "SIM-M121E-USB2", 0xFFFF, 0x294A}};
inline constexpr CameraRecord kUncooledB11ec[] = {
    {736, "SIM-M11EC", 0xFFFF, 0x183C}, {737, "SIM-M11EC-USB2", 0xFFFF, 0x183C},
    {744, "SIM-M11E6", 0xFFFF, 0x183C}, {745, "SIM-M11E6-USB2", 0xFFFF, 0x183C}};
// Records 225 and 229 are each opened as plain, UNTRAINED and NO-SECOND-CHIP cameras, and 229 once
// more as V1FF. Register and chip id are equal in all nine rows, so the register check can't tell
// these variants apart; the difference lies in the simulated camera. Each group of four starts
// with the plain row and its USB2 twin, and the extra row at position 8 comes last.
inline constexpr CameraRecord kUncooledB1205[] = {
    {225, "SIM-M1205", 0xFF00, 0x1200}, {226, "SIM-M1205-USB2", 0xFF00, 0x1200},
    {225, "SIM-M1205-UNTRAINED", 0xFF00, 0x1200}, {225, "SIM-M1205-NO-SECOND-CHIP", 0xFF00, 0x1200},
    {229, "SIM-M1203", 0xFF00, 0x1200}, {230, "SIM-M1203-USB2", 0xFF00, 0x1200},
    {229, "SIM-M1203-UNTRAINED", 0xFF00, 0x1200}, {229, "SIM-M1203-NO-SECOND-CHIP", 0xFF00, 0x1200},
    {229, "SIM-M1203-V1FF", 0xFF00, 0x1200}};
// The groups are uneven: record 231 and its twin take positions 0 to 3 with two variants, record
// 233 and its twin positions 4 to 6 with one.
inline constexpr CameraRecord kUncooledB12af[] = {
    {231, "SIM-M12AF", 0xFF00, 0x1200}, {232, "SIM-M12AF-USB2", 0xFF00, 0x1200},
    {231, "SIM-M12AF-V1100", 0xFF00, 0x1200}, {231, "SIM-M12AF-UNTRAINED", 0xFF00, 0x1200},
    {233, "SIM-M12D6", 0xFF00, 0x1200}, {234, "SIM-M12D6-USB2", 0xFF00, 0x1200},
    {233, "SIM-M12D6-UNTRAINED", 0xFF00, 0x1200}};
inline constexpr CameraRecord kUncooledB12cd[] = {
    {746, "SIM-M12CD", 0xFFFF, 0x1258}, {747, "SIM-M12CD-USB2", 0xFFFF, 0x1258}};
inline constexpr CameraRecord kUncooledB12de[] = {
    {768, "SIM-M12DE", 0xFFFF, 0x462A}, {769, "SIM-M12DE-USB2", 0xFFFF, 0x462A}};
// Rows come in threes, camera, USB2 twin and UNTRAINED variant, so the second camera starts at
// position 3 and its twin is at position 4.
inline constexpr CameraRecord kUncooledB12fa[] = {
    {235, "SIM-M12FA", 0xFF00, 0x1200}, {236, "SIM-M12FA-USB2", 0xFF00, 0x1200},
    {235, "SIM-M12FA-UNTRAINED", 0xFF00, 0x1200}, {237, "SIM-M12F4", 0xFF00, 0x1200},
    {238, "SIM-M12F4-USB2", 0xFF00, 0x1200}, {237, "SIM-M12F4-UNTRAINED", 0xFF00, 0x1200}};
inline constexpr CameraRecord kUncooledB1302[] = {
    {714, "SIM-M1302", 0xFFFF, 0x485A}, {715, "SIM-M1302-USB2", 0xFFFF, 0x485A}};
inline constexpr CameraRecord kUncooledB132d[] = {
    {223, "SIM-M132D", 0xFF00, 0x1200}, {224, "SIM-M132D-USB2", 0xFF00, 0x1200}};
inline constexpr CameraRecord kUncooledB1330[] = {
    {219, "SIM-M1330", 0xFFFF, 0x294A}, {220, "SIM-M1330-USB2", 0xFFFF, 0x294A},
    {221, "SIM-M13C1", 0xFFFF, 0x294A}, {222, "SIM-M13C1-USB2", 0xFFFF, 0x294A},
    {368, "SIM-M11E4", 0xFFFF, 0x294A}, {369, "SIM-M11E4-USB2", 0xFFFF, 0x294A}};
inline constexpr CameraRecord kUncooledB146f[] = {
    {716, "SIM-M146F", 0xFF00, 0x585C}, {717, "SIM-M146F-USB2", 0xFF00, 0x585C}};
// Chip id 0x183A is read from 0xFF00 here but from 0xFFFF in kUncooledA183a, another case where
// the id does not imply the register.
inline constexpr CameraRecord kUncooledB1495[] = {
    {444, "SIM-M1495", 0xFF00, 0x183A}, {445, "SIM-M1495-USB2", 0xFF00, 0x183A},
    {738, "SIM-M1497", 0xFF00, 0x183A}, {739, "SIM-M1497-USB2", 0xFF00, 0x183A}};
inline constexpr CameraRecord kUncooledBDirect[] = {
    {712, "SIM-M10F6", 0xFFFF, 0x230B}, {713, "SIM-M10F6-USB2", 0xFFFF, 0x230B},
    {1079, "SIM-M100B", 0xFFFF, 0x230B}, {1080, "SIM-M100B-USB2", 0xFFFF, 0x230B}};
// Five chip ids share register 0xFF00, in the order 0x678C, 0x662C, 0x715C, 0x462C and 0x2210,
// with four rows for the first and last and two for the others. Records follow that grouping and
// not their numbers: 454 opens the table and 446 comes at position 10.
inline constexpr CameraRecord kUncooledBFrameMemory[] = {
    {454, "SIM-M14AE", 0xFF00, 0x678C}, {455, "SIM-M14AE-USB2", 0xFF00, 0x678C},
    {456, "SIM-M14BC", 0xFF00, 0x678C}, {457, "SIM-M14BC-USB2", 0xFF00, 0x678C},
    {452, "SIM-M1487", 0xFF00, 0x662C}, {453, "SIM-M1487-USB2", 0xFF00, 0x662C},
    {458, "SIM-M14C8", 0xFF00, 0x715C}, {459, "SIM-M14C8-USB2", 0xFF00, 0x715C},
    {450, "SIM-M14C2", 0xFF00, 0x462C}, {451, "SIM-M14C2-USB2", 0xFF00, 0x462C},
    {446, "SIM-M14D0", 0xFF00, 0x2210}, {447, "SIM-M14D0-USB2", 0xFF00, 0x2210},
    {448, "SIM-M14AB", 0xFF00, 0x2210}, {449, "SIM-M14AB-USB2", 0xFF00, 0x2210}};
// The same threes as in kUncooledB12fa: positions 0 to 2 are record 227, its twin 228 and 227
// again as UNTRAINED, and positions 3 to 5 repeat this for 239 and 240.
inline constexpr CameraRecord kUncooledBIo[] = {
    {227, "SIM-M12FE", 0xFF00, 0x1200}, {228, "SIM-M12FE-USB2", 0xFF00, 0x1200},
    {227, "SIM-M12FE-UNTRAINED", 0xFF00, 0x1200}, {239, "SIM-M12FC", 0xFF00, 0x1200},
    {240, "SIM-M12FC-USB2", 0xFF00, 0x1200}, {239, "SIM-M12FC-UNTRAINED", 0xFF00, 0x1200}};
// Register and chip id equal those of kUncooledBDirect, so the expected read does not show which
// of the two tables a camera came from; the records do.
inline constexpr CameraRecord kUncooledBPaged[] = {
    {706, "SIM-M119C", 0xFFFF, 0x230B}, {707, "SIM-M119C-USB2", 0xFFFF, 0x230B},
    {710, "SIM-M1009", 0xFFFF, 0x230B}, {711, "SIM-M1009-USB2", 0xFFFF, 0x230B},
    {1073, "SIM-M100A", 0xFFFF, 0x230B}, {1074, "SIM-M100A-USB2", 0xFFFF, 0x230B},
    {1077, "SIM-M1008", 0xFFFF, 0x230B}, {1078, "SIM-M1008-USB2", 0xFFFF, 0x230B}};
inline constexpr CameraRecord kUncooledBTwoMode[] = {
    {708, "SIM-M11C2", 0xFFFF, 0x230A}, {709, "SIM-M11C2-USB2", 0xFFFF, 0x230A},
    {1075, "SIM-ME317", 0xFFFF, 0x230A}, {1076, "SIM-ME317-USB2", 0xFFFF, 0x230A}};
// The fifth value is needed in both rows, since 0x3054 is a register in the sensor's space, as in
// kUncooledA3054.
inline constexpr CameraRecord kUncooledC10c1[] = {
    {858, "SIM-M10C1", 0x3054, 0x0067, kSensorI2c},
    {859, "SIM-M10C1-USB2", 0x3054, 0x0067, kSensorI2c}};
// The read matches records 297 and 298 in kUncooledA3037: id 0x0023 from sensor register 0x3484.
inline constexpr CameraRecord kUncooledC10c7[] = {
    {874, "SIM-M10C7", 0x3484, 0x0023, kSensorI2c},
    {875, "SIM-M10C7-USB2", 0x3484, 0x0023, kSensorI2c}};
// The chip id is 0x264B from 0xFF00; the similar 0x264A in kUncooledA264a comes from 0xFFFF.
inline constexpr CameraRecord kUncooledC1455[] = {
    {910, "SIM-M1455", 0xFF00, 0x264B}, {911, "SIM-M1455-USB2", 0xFF00, 0x264B}};
inline constexpr CameraRecord kUncooledC1457[] = {
    {488, "SIM-M1457", 0xFFFF, 0x178A}, {489, "SIM-M1457-USB2", 0xFFFF, 0x178A}};
inline constexpr CameraRecord kUncooledC150f[] = {
    {462, "SIM-M150F", 0xFF00, 0x432A}, {463, "SIM-M150F-USB2", 0xFF00, 0x432A}};
// Equal chip ids are not kept together: 0x428A is used by positions 0 and 1 and again by 6 and 7,
// with 0x432A and 0x425A between them.
inline constexpr CameraRecord kUncooledC1513[] = {
    {474, "SIM-M1513", 0xFF00, 0x428A}, {475, "SIM-M1513-USB2", 0xFF00, 0x428A},
    {478, "SIM-M1483", 0xFF00, 0x432A}, {479, "SIM-M1483-USB2", 0xFF00, 0x432A},
    {480, "SIM-M150D", 0xFF00, 0x425A}, {481, "SIM-M150D-USB2", 0xFF00, 0x425A},
    {490, "SIM-M1481", 0xFF00, 0x428A}, {491, "SIM-M1481-USB2", 0xFF00, 0x428A}};
// The chip id is 0x0000, but the register field still names 0xFF00, so the check on the register
// applies. A zero id does not mean that there is no poll; only kNoChipPoll in the register field
// says that.
inline constexpr CameraRecord kUncooledC1596[] = {
    {860, "SIM-M1596", 0xFF00, 0x0000}, {861, "SIM-M1596-USB2", 0xFF00, 0x0000}};

}  // namespace fuzz_models
