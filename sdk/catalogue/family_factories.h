// The factory of every model family, named by its family key. Each is defined by
// its driver, or by a stub in stub_factories.cpp until that driver exists.
#pragma once

#include "catalogue/model_record.h"

namespace ostrel::factory {

// Model drivers, group 1.
ModelFactoryFunction M15D3, M12A9, M15CE, M157C, M15BA, M1556, M15B2, M1558, M157E, M15B4,
    M15D0, M1541, M155C, M10C6, M157A, M1570, M158C, M1552, M1554, M150B, M1576, M1582,
    M153D, M1453, M1572, M1580, M15C0, M153B, M1578, M1574, M152F, M15BC;

// Model drivers, group 2.
ModelFactoryFunction M156C, M1565, M1567, M156A, M15A4, M15C6, M15AE, M15B0, M15A8, M15A2,
    M1537, M154A, M152B, M1542, M154E, M1544, M1550, M151C, M158F;

// Model drivers, group 3.
ModelFactoryFunction M15B8, M15D1, M14FD, M1529, M152D, M1527, M159E, M15CA, M15C8, M15B6,
    M15AA, M15A6, M155E, M1562, M155A, M15CC, M15BE, M1548, M1535, M1531, M1533, M1564;

// Cooled camera models, group A.
ModelFactoryFunction M124D, M14DF, M1249, M1465, M1509, M1485, M1245, M1241, M1441, M1435,
    M13AF, M1424, M12BB, M1426, M12CF, M143F, M11FD, M121A, M1433, M106D, M11F6, M106B,
    M11EA, M11E0, M11D2, M1445, M1114, M1443, M1258, M1473, M12BF, M1428, M12B7, M13DA;

// CCD camera models.
ModelFactoryFunction M103A, M1039;

// Uncooled camera models, group B.
ModelFactoryFunction M1330, M13C1, M132D, M1205, M12FE, M1203, M12AF, M12D6, M12FA, M12F4,
    M12FC;

// Camera models with other CMOS sensors, group A.
ModelFactoryFunction M1239, M149B, M120F, M1375, M12AD, M123B, M1377, M1379;
}  // namespace ostrel::factory
