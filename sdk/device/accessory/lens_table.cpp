#include "device/accessory/lens_table.h"

#include <cmath>

namespace ostrel::accessory {
namespace {

constexpr FocusCurve kCurves241[] = {
    {50, {-1.340665e-9, 1.285261e-6, -5.001453e-4, 0.1014881, -11.4507, 703.1916, -15843.59}, true},
};

// Placeholder data: only the 18 mm curve of this lens is known. The other focal
// lengths are listed so that the curve choice works as documented, without
// coefficients (known = false).
constexpr FocusCurve kCurves4146[] = {
    {18, {-3.541967e-9, 2.330496e-6, -6.156552e-4, 0.08361256, -6.193748, 242.6227, -3048.231}, true},
    {20, {}, false},
    {21, {}, false},
    {22, {}, false},
    {23, {}, false},
    {24, {}, false},
    {25, {}, false},
    {26, {}, false},
    {27, {}, false},
    {28, {}, false},
    {29, {}, false},
    {30, {}, false},
    {31, {}, false},
    {32, {}, false},
    {33, {}, false},
    {34, {}, false},
    {35, {}, false},
    {37, {}, false},
    {38, {}, false},
    {39, {}, false},
    {40, {}, false},
    {41, {}, false},
    {42, {}, false},
    {43, {}, false},
    {44, {}, false},
    {45, {}, false},
    {46, {}, false},
    {47, {}, false},
    {48, {}, false},
    {49, {}, false},
    {50, {}, false},
    {51, {}, false},
    {52, {}, false},
    {55, {}, false},
};

// Placeholder data: no coefficients are known for this lens (see kCurves4146).
constexpr FocusCurve kCurves36912[] = {
    {18, {}, false},
    {19, {}, false},
    {20, {}, false},
    {22, {}, false},
    {24, {}, false},
    {27, {}, false},
    {29, {}, false},
    {35, {}, false},
    {42, {}, false},
    {50, {}, false},
    {56, {}, false},
    {59, {}, false},
    {62, {}, false},
    {64, {}, false},
    {67, {}, false},
    {69, {}, false},
    {71, {}, false},
    {72, {}, false},
    {74, {}, false},
    {76, {}, false},
    {78, {}, false},
    {79, {}, false},
    {81, {}, false},
    {85, {}, false},
    {88, {}, false},
    {89, {}, false},
    {91, {}, false},
    {92, {}, false},
    {93, {}, false},
    {96, {}, false},
    {97, {}, false},
    {98, {}, false},
    {100, {}, false},
    {102, {}, false},
    {103, {}, false},
    {104, {}, false},
    {108, {}, false},
    {109, {}, false},
    {112, {}, false},
    {113, {}, false},
    {114, {}, false},
    {115, {}, false},
    {116, {}, false},
    {119, {}, false},
    {121, {}, false},
    {122, {}, false},
    {128, {}, false},
    {132, {}, false},
    {135, {}, false},
};

constexpr LensTableEntry kLensTable[] = {
    {50, 0, 0, "Canon EF-S 18-200mm f/3.5-5.6 IS", {}},
    {127, 0, 0, "Tamron 18-200mm f/3.5-6.3 Di II VC (B018)", {}},
    {172, 0, 0, "Sigma 150-600mm f/5-6.3 DG OS HSM|S", {}},
    {237, 0, 0, "Canon EF 24-105mm f/4L IS USM", {}},
    {239, 0, 0, "Canon EF 85mm f/1.2L II USM", {}},
    {241, 45, 255, "Canon EF 50mm f/1.2L USM", kCurves241},
    {250, 0, 0, "Canon EF 24mm f/1.4L II USM", {}},
    {488, 0, 0, "Canon EF-S 15-85mm f/3.5-5.6 IS USM", {}},
    {495, 0, 0, "Canon EF 24-70mm f/2.8L II USM", {}},
    {503, 0, 0, "Canon EF 24mm f/2.8 IS USM", {}},
    {504, 0, 0, "Canon EF 24-70mm f/4L IS USM", {}},
    {507, 0, 0, "Canon EF 16-35mm f/4L IS USM", {}},
    {747, 0, 0, "Canon EF 100-400mm f/4.5-5.6L IS II USM", {}},
    {750, 0, 0, "Canon EF 35mm f/1.4L II USM", {}},
    {751, 0, 0, "Canon EF 16-35mm f/2.8L III USM", {}},
    {4143, 0, 0, "Tamron 18-200mm f/3.5-6.3 Di III VC (A14)", {}},
    {4146, 26, 183, "Canon EF-S 18-55mm f/3.5-5.6 IS STM", kCurves4146},
    {4150, 0, 0, "Canon EF-S 10-18mm f/4.5-5.6 IS STM", {}},
    {4158, 0, 0, "Canon EF-S 18-55mm f/4-5.6 IS STM", {}},
    {36912, 40, 272, "Canon EF-S 18-135mm f/3.5-5.6 IS USM", kCurves36912},
    {43718, 0, 0, "Canon EF 50mm f/1.4 USM", {}},
    {0, 0, 0, nullptr, {}},
};

}  // namespace

const std::span<const LensTableEntry> LensTable{kLensTable};

const char* const kStopTexts[kStopCount] = {
    "1.2", "1.4", "1.6", "1.8", "2",  "2.2", "2.5", "2.8", "3.2", "3.5", "4",  "4.5", "5",  "5.6", "6.3",
    "7.1", "8",   "9",   "10",  "11", "13",  "14",  "16",  "18",  "20",  "22", "25",  "29", "32",  "36"};

const LensTableEntry* FindLens(uint16_t id) {
  for (const LensTableEntry& e : LensTable) {
    if (e.id == 0) break;
    if (e.id == id) return &e;
  }
  return nullptr;
}

const FocusCurve* SelectFocusCurve(const LensTableEntry& entry, uint16_t focal) {
  for (const FocusCurve& c : entry.curves) {
    if (c.focal >= focal) return &c;
  }
  return nullptr;
}

int32_t EvalFocusCurve(const FocusCurve& curve, double x) {
  double sum = 0;
  for (double coefficient : curve.c) sum = sum * x + coefficient;
  return int32_t(std::trunc(sum));
}

double FNumber(uint8_t code) { return std::sqrt(std::exp2(code / 8.0 - 1.0)); }

}  // namespace ostrel::accessory
