/*
 * Opens a camera's USB device and waits until the sensor or board answers with the expected
 * identity, as an OpenForm describes it. RunOpen runs the form's head steps, polls through
 * PollIdentity, then runs the tail steps. Both step lists write into one local OpenOutcome, so a
 * version read in the head is still there for a clock test in the tail, and the caller's copy is
 * assigned only once everything has succeeded. PollIdentity keeps no state between calls and needs
 * a device that is already open.
 */
#include "models/frame/open_form.h"

#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel {

namespace {

void Pause(uint32_t ms) {
  if (ms != 0) win::SleepMs(ms);
}

// One byte-0 answer of a sensor register read into `byte`; untouched when it failed.
void ReadSensorByte(CUsb& usb, uint8_t request, uint16_t reg, uint8_t& byte) {
  uint8_t b[3] = {};
  uint32_t got = 0;
  // Three bytes are requested but one is enough, so a short answer still counts.
  if (SUCCEEDED(usb.VenReq({1, request, 0, reg}, b, 3, &got, true)) && got >= 1) byte = b[0];
}

// One identity read; false when the request failed or its answer is not valid. `value`
// holds the previous answer (the byte form keeps the byte of a failed read).
bool ReadIdentity(CUsb& usb, const OpenForm& form, uint16_t& value) {
  switch (form.source) {
    case ChipSource::kNone: return false;
    case ChipSource::kRegister: return SUCCEEDED(ReadRegister(&usb, form.chip_reg, &value));
    case ChipSource::kRegister32: {
      uint32_t word = 0;
      if (FAILED(ReadCcdReg32(&usb, form.chip_reg, &word))) return false;
      // The log shows the low half; a non-zero high half never matches a 16-bit id.
      value = uint16_t(word);
      return (word >> 16) == 0;
    }
    case ChipSource::kFpgaIdentity: {
      uint16_t word = 0;
      if (FAILED(bReadFPGA(&usb, form.chip_reg, &word))) return false;
      value = word;
      return true;
    }
    case ChipSource::kSensorRead: {
      uint8_t b[3] = {};
      uint32_t got = 0;
      if (FAILED(usb.VenReq({1, form.read_request, 0, form.chip_reg}, b, 3, &got, true)) || got < 2) return false;
      // Bytes 0x12, 0x34 give 0x1234; the third byte is ignored.
      value = uint16_t(b[0] << 8 | b[1]);
      return true;
    }
    case ChipSource::kSensorBytes: {
      uint8_t high = uint8_t(value >> 8), low = uint8_t(value);
      ReadSensorByte(usb, form.read_request, form.chip_reg, high);
      ReadSensorByte(usb, form.read_request, form.chip_reg_low, low);
      value = uint16_t(high << 8 | low);
      // Valid even when both reads failed, so failed_read_id never applies to this source. After
      // 0x1234, a failed high read and a low answer of 0x35 give 0x1235.
      return true;
    }
  }
  return false;
}

// The form's second register, where it has one, reads its value.
bool Confirmed(CUsb& usb, const OpenForm& form) {
  if (form.confirm_reg == 0) return true;
  uint16_t value = 0;
  return SUCCEEDED(ReadRegister(&usb, form.confirm_reg, &value)) && value == form.confirm_value;
}

}  // namespace

HRESULT PollIdentity(CUsb& usb, const OpenForm& form, uint16_t chip_id) {
  const char* const kTag = form.tag;
  // Taken before the first wait, which therefore uses up part of limit_ms: with the defaults, 1900
  // of the 2000 ms remain at the first read.
  const uint64_t start = win::TickCount64();
  Pause(form.first_wait_ms);
  uint16_t value = 0;
  for (uint32_t tries = 1;; ++tries) {
    // Reads into a copy, so that an invalid answer cannot reach `value`; the copy starts from the
    // previous answer because kSensorBytes builds on it.
    uint16_t read = value;
    const bool valid = ReadIdentity(usb, form, read);
    if (valid) {
      value = read;
    } else if (!form.failed_read_keeps) {
      value = form.failed_read_id;
    }
    // With id_mask 0xFFF0, 0x1234 and 0x1237 are the same identity.
    const auto same = [&form](uint16_t a, uint16_t b) { return (a & form.id_mask) == (b & form.id_mask); };
    const bool matched = valid && (same(value, chip_id) || (form.second_id != 0 && same(value, form.second_id)));
    // Confirmed comes last, so its register is read only once the identity or the private flag has
    // been accepted. The flag also accepts a failed read, but does not skip the confirmation.
    if ((matched || (form.private_flag && (PrivateFlag() & kFlagSlowDevice) != 0)) && Confirmed(usb, form)) {
      return S_OK;
    }
    if (form.limit_ms != 0) {
      const uint64_t elapsed = win::TickCount64() - start;
      // Tested only after a read, so even a limit shorter than the first wait allows one attempt.
      // At exactly 2000 ms of 2000, kAtLeast gives up and kMoreThan goes another round.
      if (form.give_up == GiveUp::kAtLeast ? elapsed >= form.limit_ms : elapsed > form.limit_ms) {
        if (form.second_id != 0) {
          OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx, 0x%04x", kTag, value, chip_id,
                             unsigned(form.second_id));
        } else if (form.timeout_line == TimeoutLine::kLong) {
          OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx", kTag, value, chip_id);
        } else if (form.timeout_line == TimeoutLine::kShort) {
          OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", kTag, value);
        }
        return E_GEN_FAILURE;
      }
    }
    if (form.mismatch_line && form.second_id != 0) {
      OSTREL_TRACE("%s: chipid mismatch, chipid = 0x%04hx, id = 0x%04hx, 0x%04x", kTag, value, chip_id,
                   unsigned(form.second_id));
    } else if (form.mismatch_line) {
      OSTREL_TRACE("%s: chipid mismatch, chipid = 0x%04hx, id = 0x%04hx", kTag, value, chip_id);
    }
    // `tries` counts the read just made: max_tries 3 gives up right after the third read, without
    // a further pause. With both limits 0 only a match ends the loop.
    if (form.max_tries != 0 && tries >= form.max_tries) {
      if (form.timeout_line != TimeoutLine::kNone) OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", kTag, value);
      return E_GEN_FAILURE;
    }
    Pause(form.mismatch_pause_ms);
    Pause(form.interval_ms);
  }
}

namespace {

// Runs the steps into `got`; answers the last version read's result.
HRESULT RunSteps(CUsb& usb, std::span<const OpenTailStep> steps, OpenOutcome& got, bool& have_revision) {
  // A failed step does not stop the list. Only version reads set this, and a later one replaces
  // the result of an earlier one.
  HRESULT last = S_OK;
  for (const OpenTailStep& s : steps) {
    switch (s.op) {
      case OpenTailOp::kRevisionByte: {
        uint8_t byte = 0;
        if (SUCCEEDED(usb.VenReq({1, 0x10, 0, 0}, &byte, 1, nullptr, true))) {
          got.revision = byte;
          // Lets RunOpen tell a byte that was read as 0 from one that never came.
          have_revision = true;
        }
        break;
      }
      case OpenTailOp::kVersionWord:
      case OpenTailOp::kVersionFpga: {
        uint16_t version = 0;
        last = s.op == OpenTailOp::kVersionWord ? ReadRegister(&usb, s.reg, &version)
                                                : bReadFPGA(&usb, s.reg, &version);
        // A failed read counts as version 0, so a later `below` test with a non-zero value holds.
        got.version = SUCCEEDED(last) ? version : 0;
        break;
      }
      case OpenTailOp::kVariantWord: {
        uint16_t high = 0, low = 0;
        (void)ReadRegister(&usb, 0xF700, &high);
        (void)ReadRegister(&usb, 0xF500, &low);
        got.variant = uint32_t(high) << 16 | low;
        break;
      }
      case OpenTailOp::kWrite:
        (void)WriteRegister(&usb, s.reg, s.value);
        Pause(s.pause_ms);
        break;
      case OpenTailOp::kSleep: Pause(s.pause_ms); break;
      case OpenTailOp::kVersionClocks:
        // Needs a version step before it, or it compares 0. For value 5, version 5 fails the
        // `below` test and passes the other; when several steps hold, the later non-zero clock
        // wins.
        if (s.below ? got.version < s.value : got.version >= s.value) {
          if (s.io_clock != 0) got.io_clock = s.io_clock;
          if (s.trailer_clock != 0) got.trailer_clock = s.trailer_clock;
          if (s.old_fpga) got.old_fpga = true;
        }
        break;
    }
  }
  return last;
}

}  // namespace

HRESULT RunOpen(CUsb& usb, const OpenForm& form, uint16_t chip_id, OpenOutcome& out) {
  HRESULT hr = usb.bOpenUSB(form.legacy_init, form.select_alternate);
  if (FAILED(hr)) return hr;
  OpenOutcome got;
  bool have_revision = false;
  (void)RunSteps(usb, form.head, got, have_revision);
  if (form.source != ChipSource::kNone) {
    hr = PollIdentity(usb, form, chip_id);
    if (FAILED(hr)) return hr;
  }
  // Only the tail's result counts; a failed version read in the head does not fail the open.
  hr = RunSteps(usb, form.tail, got, have_revision);
  if (form.result == OpenResult::kZero) hr = S_OK;
  if (FAILED(hr)) return hr;
  // Skipped when the byte was not read, so the USB base is not given a made-up 0.
  if (have_revision) usb.SetFeatureLevel(got.revision);
  out = got;
  return hr;
}

}  // namespace ostrel
