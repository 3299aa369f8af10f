#include "models/common/cmodel_isp_bodies.h"

#include <stdexcept>
#include <string>

#include "base/sensor/isp_registers.h"
#include "models/common/chip_294a.h"
#include "models/common/cooled_model.h"
#include "models/common/frame_row_tables.h"
#include "models/common/uncooled_model.h"
#include "models/frame/step_list.h"

namespace ostrel::models::onboard_isp {

namespace {

void WriteEach(RegisterPort& port, const HwList& list) {
  for (const HwTriple& t : list.triples()) (void)port.WriteRegister(t.reg, t.value);
}

}  // namespace

const FrameRow& CModelFrameRow(std::string_view label) {
  // The CModel classes' rows stand in the uncooled skeleton's roster (uncooled_b's table).
  for (const FrameRow& row : kUncooledBFrameRows.rows()) {
    if (row.label == label) return row;
  }
  throw std::out_of_range("no roster row " + std::string(label));
}

HRESULT IspInitByRule(RegisterPort& port, const Implcfg* config, IspCodes codes) {
  return IspInit(port, IspEnableDecision(config), codes.bayer, codes.demosaic);
}

// 1024-byte blocks are 64 units of 16 bytes, 512-byte ones 64 units of 8.
HwList TransferBlocksList(TransferBlock block, uint32_t width, uint32_t height, bool deep) {
  return uncooled_a::LinePackingList294a(width, height, deep, block == TransferBlock::k1024 ? 4 : 3);
}

void WriteTransferBlocks(RegisterPort& port, TransferBlock block, uint32_t width, uint32_t height, bool deep) {
  WriteEach(port, TransferBlocksList(block, width, height, deep));
}

HwList IspWindowList(uint32_t width, uint32_t height, uint32_t p, uint32_t q) {
  HwList l;
  l.Fpga(0xA200, (width / 4) & 0xFFFF).Fpga(0xA400, height & 0xFFFF);
  return l.Fpga(0xA600, p & 0xFFFF).Fpga(0xA800, q & 0xFFFF);
}

void WriteIspWindow(RegisterPort& port, uint32_t width, uint32_t height, uint32_t p, uint32_t q) {
  WriteEach(port, IspWindowList(width, height, p, q));
}

namespace {

// The release runs on every exit once the hold was sent: a refused reset must not leave
// the camera holding its stream, which no later start releases. Its own refusal answers.
constexpr Step kFlushRelease[] = {step::Write(0xB200, 0, OnFail::kReturn), step::Wait(1)};
constexpr StepList kFlushCModel{.steps = cooled_a::kFlushSteps, .close = kFlushRelease, .close_from = 0};

}  // namespace

HRESULT DdrFlushCModel(CUsb& usb) {
  NoStepHooks hooks;
  return RunSteps(usb, hooks, kFlushCModel);
}

HRESULT GetTemperatureCModel(CUsb& usb, int16_t* temperature) { return uncooled_a::ReadBoardTenths(usb, temperature); }

}  // namespace ostrel::models::onboard_isp
