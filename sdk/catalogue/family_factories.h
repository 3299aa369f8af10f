// The factory of every model family, named by its family key. Each is defined by
// its driver.
#pragma once

#include "catalogue/model_record.h"

namespace ostrel::factory {

// Model drivers, group 1.
ModelFactoryFunction M15D3, M12A9, M15CE, M157C, M15BA, M1556, M15B2, M1558, M157E, M15B4,
    M15D0, M1541, M155C, M10C6, M157A, M1570, M158C, M1552, M1554, M150B, M1576, M1582,
    M153D, M1453, M1572, M1580, M15C0, M153B, M1578, M1574, M152F, M15BC;

// CCD camera models.
ModelFactoryFunction M103A, M1039;

// CCD camera models (continued).
ModelFactoryFunction M8306, M8307, M8309, M830A, M804D, M804C, M804B, M804A, M805A, M814D;
// Accessory and service devices: the device object builds them.
ModelFactoryFunction M14D4, M158E, M14AD, MBF10;

// CCD camera models (continued, on the CSonyCcd base).
ModelFactoryFunction M13B7;

// CCD camera models (the fourth section).
ModelFactoryFunction M11D4, M101D, M1022, M1021;
// The fifth section, first group.
ModelFactoryFunction M1083, M1082, M108C, M1090;
// The fifth section, second group.
ModelFactoryFunction M8031, M8045, M8047, M8044, M8046, M8142, M814F, M8141, M814E;
// The fifth section, third group.
ModelFactoryFunction M101A, M101C, M101B, M1016, M1015, M1012, M9142, M9143, M9141, M9146,
    M9520;
// The fifth section, fourth group.
ModelFactoryFunction M4020, M400A, M1085, M4004, M1089, M2106;
// The fifth section, last group.
ModelFactoryFunction M8080, M7140, M7141, M8149, M8140, M8146, M8148, M8200, M8206, M8311,
    M8316, M8500, M8506, M8510, M8516, M8527, M8520, M8526;
}  // namespace ostrel::factory
