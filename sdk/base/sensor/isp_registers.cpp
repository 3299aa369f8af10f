#include "base/sensor/isp_registers.h"

#include "base/sensor/sensor_conversions.h"
#include "base/log/trace_log.h"

namespace ostrel {

uint16_t IspEnableValue(int32_t isp_setting, bool raw) {
  if (isp_setting == 1) return 1;
  if (isp_setting == -1) return 0;
  return raw ? 0 : 1;
}

namespace {

HRESULT TracedWrite(RegisterPort& port, const char* tag, uint16_t reg, uint16_t value) {
  OSTREL_TRACE("%s = %d", tag, int(value));
  return port.WriteRegister(reg, value);
}

// Truncated toward zero, then to the i16 the register holds.
uint16_t MatrixCoefficient(double coefficient) {
  return uint16_t(int16_t(TruncateSaturated<int32_t>(coefficient * 1023.0)));
}

}  // namespace

HRESULT IspInit(RegisterPort& port, uint16_t enable, uint16_t bayer, uint16_t method) {
  OSTREL_TRACE("%s = %s", "IspEn", enable ? "true" : "false");
  HRESULT hr = port.WriteRegister(kIspEnableRegister, enable);
  if (FAILED(hr)) return hr;
  hr = TracedWrite(port, "IspEnGamma", kIspGammaEnableRegister, 1);
  if (FAILED(hr)) return hr;
  hr = TracedWrite(port, "IspSetBayer", kIspBayerRegister, bayer);
  if (FAILED(hr)) return hr;
  return TracedWrite(port, "IspSetDebayer", kIspDebayerRegister, method);
}

HRESULT IspEn(RegisterPort& port, bool on) {
  OSTREL_TRACE("%s = %s", "IspEn", on ? "true" : "false");
  return port.WriteRegister(kIspEnableRegister, on ? 1 : 0);
}

HRESULT IspSetBayer(RegisterPort& port, uint16_t value) {
  return TracedWrite(port, "IspSetBayer", kIspBayerRegister, value);
}

HRESULT IspSetDebayer(RegisterPort& port, uint16_t value) {
  return TracedWrite(port, "IspSetDebayer", kIspDebayerRegister, value);
}

HRESULT IspSetWB(RegisterPort& port, int32_t red, int32_t green, int32_t blue) {
  OSTREL_TRACE("%s: %d, %d, %d", "IspSetWB", red, green, blue);
  const uint16_t table[6] = {kIspWbRegisters[0], uint16_t(red), kIspWbRegisters[1], uint16_t(green),
                             kIspWbRegisters[2], uint16_t(blue)};
  return port.WriteRegisterList(table, 6);
}

HRESULT IspSetMatrix(RegisterPort& port, const double* matrix) {
  if (matrix == nullptr) return E_POINTER;
  uint16_t table[18];
  for (int i = 0; i < 9; ++i) {
    table[2 * i] = uint16_t(kIspMatrixRegister + 0x200 * i);
    table[2 * i + 1] = MatrixCoefficient(matrix[i]);
  }
  return port.WriteRegisterList(table, 18);
}

HRESULT IspSetWindow(RegisterPort& port, const std::array<uint16_t, 4>& registers, uint16_t x, uint16_t y,
                     uint16_t width, uint16_t height) {
  const uint16_t table[8] = {registers[0], uint16_t(x / 4), registers[1], width,
                             registers[2], uint16_t(y / 4), registers[3], height};
  if (port.FeatureLevel() > kFeatureLevelBulkWindows) return port.WriteRegBulk(table, sizeof(table));
  return port.WriteRegisterList(table, 8);
}

HRESULT IspSetGamma(RegisterPort& port, const uint16_t* curve, uint8_t bit_depth) {
  if (curve == nullptr) return E_POINTER;
  if (bit_depth > 16) return E_INVALIDARG;
  const uint32_t n = 1u << bit_depth;
  OSTREL_TRACE("%s: bitdepth = %u, n = %u", "IspSetGamma", unsigned(bit_depth), n);
  const uint32_t chunks = n > kGammaChunkEntries ? n / kGammaChunkEntries : 1;
  for (uint32_t i = 0; i < chunks; ++i) {
    const uint16_t index = uint16_t(bit_depth == 16 ? 0x2200 + i : 0x2200 + 512 * i);
    const HRESULT hr = port.VendorOut(kGammaRequest, 0, index, curve + i * kGammaChunkEntries,
                                      kGammaChunkEntries * sizeof(uint16_t));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ostrel
