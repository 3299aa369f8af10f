#include "models/frame/chip_id_poll.h"

#include <array>

namespace ostrel {

namespace {

constexpr OpenTailStep kGenericCmosTail[] = {{OpenTailOp::kVersionFpga, 0xFEFF}};

}  // namespace

HRESULT OpenFamilyA(CUsb& usb, const FamilyAOpen& open, uint16_t& version) {
  std::array<OpenTailStep, 2> tail{};
  size_t steps = 0;
  if (open.reads_feature_byte) tail[steps++] = {OpenTailOp::kRevisionByte};
  if (open.version_reg != 0) tail[steps++] = {OpenTailOp::kVersionWord, open.version_reg};
  const OpenForm form = {
      .chip_reg = open.chip_reg,
      .first_wait_ms = open.poll.interval_ms,
      .interval_ms = open.poll.interval_ms,
      .mismatch_pause_ms = open.poll.mismatch_wait_ms,
      .max_tries = open.poll.max_reads,
      .tail = std::span<const OpenTailStep>(tail.data(), steps),
  };
  OpenOutcome out;
  const HRESULT hr = RunOpen(usb, form, open.poll.chip_id, out);
  if (SUCCEEDED(hr) && open.version_reg != 0) version = out.version;
  return hr;
}

constexpr OpenForm kGenericCmosOpenForm = {
    .legacy_init = false,
    .source = ChipSource::kFpgaIdentity,
    .chip_reg = 0xFFFF,
    .first_wait_ms = 50,
    .interval_ms = 50,
    .max_tries = 30,
    .tail = kGenericCmosTail,
};
const OpenForm kGenericCmosOpen = kGenericCmosOpenForm;

HRESULT OpenGenericCmos(CUsb& usb, uint16_t chip_id, uint16_t& version) {
  OpenOutcome out;
  const HRESULT hr = RunOpen(usb, kGenericCmosOpen, chip_id, out);
  if (SUCCEEDED(hr)) version = out.version;
  return hr;
}

}  // namespace ostrel
