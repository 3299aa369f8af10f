#include "models/cmos_b/cmosq_start.h"

#include "base/log/trace_log.h"
#include "models/cmos_b/cmosq_writes.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr auto kCmosQStillHead = std::to_array<Step>({cmosq_step::Do(cmosq_body::kStoreIndex), step::Wait(10)});

// The identity waits of these sensors: a sensor register read by the camera's read
// request, the line without the expected id, tag "InitSensor".
constexpr OpenForm kCmosQSensorWait{
    .source = ChipSource::kSensorRead,
    .chip_reg = 0,
    .first_wait_ms = 0,
    .interval_ms = 0,
    .limit_ms = 0,
    .private_flag = false,
    .mismatch_line = false,
    .timeout_line = TimeoutLine::kShort,
    .tag = "InitSensor",
};

// Register 0 until its high byte names the sensor; a failed read shows as 0xFFFF.
OpenForm CmosQReadyForm(CCmos& cam, uint32_t interval_ms, GiveUp give_up) {
  OpenForm form = kCmosQSensorWait;
  form.read_request = cam.GetReadRequest();
  form.interval_ms = interval_ms;
  form.limit_ms = 3000;
  form.give_up = give_up;
  form.id_mask = 0xFF00;
  form.failed_read_id = 0xFFFF;
  return form;
}

HRESULT SendCmosQWords(CCmos& cam, std::span<const uint16_t> words) {
  const CmosWrites writes = WritesOfWords(words);
  return SendCmosWrites(cam, writes);
}

}  // namespace

HRESULT RunCmosQStill(CUsb& usb, StepHooks& hooks, uint8_t row, bool still) {
  if (row < 1 || row > kCmosQRows) return E_INVALIDARG;
  const CmosQForms& forms = kCmosQForms[row - 1];
  if (!forms.has_still) return S_OK;
  (void)RunSteps(usb, hooks, kCmosQStillHead);
  const HRESULT hr = RunSteps(usb, hooks, still ? forms.still_enter : forms.still_leave);
  return forms.still_both.steps.empty() ? hr : RunSteps(usb, hooks, forms.still_both);
}

HRESULT ReadCmosQSensorWord(CCmos& cam, uint16_t reg, uint16_t& word) {
  uint8_t b[3] = {};
  uint32_t got = 0;
  const HRESULT hr = cam.VenReq({1, cam.GetReadRequest(), 0, reg}, b, 3, &got, true);
  if (FAILED(hr)) return hr;
  if (got < 2) return E_FAIL;
  word = uint16_t(b[0] << 8 | b[1]);
  return S_OK;
}

HRESULT WriteCmosQ02Variable(CCmos& cam, uint16_t address, uint16_t value) {
  const CmosWrite list[] = {Reg(0xF0, 1), Reg(0xC6, address), Reg(0xC8, value)};
  return SendCmosWrites(cam, list);
}

namespace {

struct CmosQ02Variable {
  uint16_t address;
  uint16_t value;
};

// The controller's defaults before its first command, in order.
constexpr auto kCmosQ02Defaults = [] {
  std::array<CmosQ02Variable, 6 + 6 + 13 + 6 + 2> out{};
  size_t at = 0;
  for (const CmosQ02Variable v : {CmosQ02Variable{0xA102, 0}, {0x270B, 0x30}, {0xA77D, 0}, {0xA77E, 0},
                                  {0x2774, 0xE5E1}, {0xA776, 0xE3}}) {
    out[at++] = v;
  }
  for (const auto& [first, last] :
       {std::pair<uint16_t, uint16_t>{0xA122, 0xA127}, {0xA129, 0xA135}, {0xA137, 0xA13C}}) {
    for (uint16_t a = first; a <= last; ++a) out[at++] = {a, 0};
  }
  out[at++] = {0xA120, 2};
  out[at++] = {0xA103, 5};
  return out;
}();

constexpr uint16_t kCmosQ02Command = 0xA103;
constexpr uint16_t kCmosQ02State = 0xA104;

}  // namespace

HRESULT CmosQ02ControllerStart(CCmos& cam, uint8_t index, const CmosQWindowCall& window) {
  HRESULT hr = SendCmosQWords(cam, cmosq_words::kControllerReset);
  if (SUCCEEDED(hr)) hr = SendCmosQWords(cam, cmosq_words::kControllerWake);
  if (FAILED(hr)) return hr;
  for (const CmosQ02Variable v : kCmosQ02Defaults) (void)WriteCmosQ02Variable(cam, v.address, v.value);
  win::SleepMs(10);
  (void)window();
  // Video (index 0) runs the controller's preview (command 2, state 7); the others its
  // capture (command 1, state 3).
  const uint16_t command = index == 0 ? 2 : 1;
  const uint16_t awaited = index == 0 ? 7 : 3;
  for (int round = 0; round < 10; ++round) {
    (void)WriteCmosQ02Variable(cam, kCmosQ02Command, command);
    win::SleepMs(5);
    for (int poll = 0; poll < 12; ++poll) {
      (void)cam.CmosRegWrite(0xF0, 1);
      (void)cam.CmosRegWrite(0xC6, kCmosQ02State);
      uint16_t state = 0;
      if (FAILED(ReadCmosQSensorWord(cam, 0xC8, state))) state = 0;
      if (state == awaited) return cam.bLegacyInit(3);
      win::SleepMs(50);
    }
  }
  return E_GEN_FAILURE;
}

void CmosQ02LightFrequency(CCmos& cam, uint8_t frequency) {
  for (const CmosQ02Variable v : {CmosQ02Variable{0x2411, 0x85}, {0x2413, 0xA0}, {0xA404, 0}}) {
    (void)WriteCmosQ02Variable(cam, v.address, v.value);
  }
  win::SleepMs(10);
  (void)WriteCmosQ02Variable(cam, 0xA404, frequency == 1 ? 0xC0 : 0x80);
}

HRESULT CmosQSensorInit(CCmos& cam, const CmosQSensorInitForm& form, const CmosQWindowCall& window) {
  HRESULT hr = SendCmosQWords(cam, cmosq_words::kSoftReset);
  if (FAILED(hr)) return hr;
  if (form.chip_check) {
    OpenForm check = kCmosQSensorWait;
    check.read_request = cam.GetReadRequest();
    check.chip_reg = 0x3000;
    check.max_tries = 1;
    hr = PollIdentity(cam, check, 0x2B00);
    if (FAILED(hr)) return hr;
  }
  hr = SendCmosQWords(cam, form.sequence);
  if (FAILED(hr)) return hr;
  (void)window();
  return form.answer_reg != 0 ? cam.CmosRegWrite(form.answer_reg, form.answer_value) : S_OK;
}

HRESULT CmosQReadyPoll(CCmos& cam) { return PollIdentity(cam, CmosQReadyForm(cam, 30, GiveUp::kAtLeast), 0x2C00); }

HRESULT CmosQ15Start(CCmos& cam, bool device_flag, const CmosQWindowCall& window) {
  HRESULT hr = PollIdentity(cam, CmosQReadyForm(cam, 50, GiveUp::kMoreThan), 0x2E00);
  if (FAILED(hr)) return hr;
  const CmosQ15Mode& mode = kCmosQ15Modes[device_flag ? 1 : 0];
  (void)cam.CmosRegWrite(0x0103, 0x100);
  win::SleepMs(100);
  hr = SendCmosQWords(cam, mode.setup);
  if (SUCCEEDED(hr)) hr = cam.CmosRegWrite(0x0100, 0);
  if (FAILED(hr)) return hr;
  (void)cam.CmosRegWrite(0x0104, 0x100);
  win::SleepMs(10);
  hr = SendCmosQWords(cam, mode.pll);
  if (FAILED(hr)) return hr;
  win::SleepMs(5);
  (void)cam.CmosRegWrite(0x0104, 0);
  win::SleepMs(20);
  (void)window();
  (void)cam.CmosRegWrite(0x301A, mode.run);
  win::SleepMs(30);
  return S_OK;
}

HRESULT CmosQ17IdPoll(CCmos& cam) {
  OpenForm form = kCmosQSensorWait;
  form.read_request = cam.GetReadRequest();
  form.chip_reg = 0x3000;
  form.interval_ms = 30;
  form.max_tries = 5;
  form.private_flag = true;
  return PollIdentity(cam, form, 0x2402);
}

}  // namespace ostrel::models::cmos_b
