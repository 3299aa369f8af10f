#include "models/ccd/trigger.h"

namespace ostrel::models::ccd {

CcdWrites TriggerWrites(CcdTrigger trigger, uint16_t count) {
  if (trigger.form == TriggerForm::kNone) return {};
  // The register is zeroed first so that a new count starts from held frames.
  CcdWrites writes{Fpga(trigger.reg, 0), Pause(10)};
  if (count != 0 || trigger.form == TriggerForm::kRepeatZero)
    writes.push_back(Fpga(trigger.reg, count));
  return writes;
}

CcdWrites FrameReleaseWrites(CcdTrigger trigger, uint8_t trigger_mode) {
  if (trigger_mode != 0) return {};
  return TriggerWrites(trigger, kRunFrames);
}

HRESULT RunCcdStages(CCcd& cam, std::span<const CcdStage> stages,
                     const std::function<void(CcdHandBack)>& hand_back) {
  HRESULT last = S_OK;
  for (const CcdStage& stage : stages) {
    last = SendCcdWrites(cam, stage.writes);
    if (stage.then != CcdHandBack::kNone) hand_back(stage.then);
  }
  return last;
}

CcdStages TriggerModeStages(CcdTrigger trigger, uint8_t trigger_mode) {
  if (trigger.form == TriggerForm::kNone) return {};
  const uint16_t count = trigger_mode != 0 ? kHoldFrames : kRunFrames;
  return {{TriggerWrites(trigger, count)}, {{Pause(20)}, CcdHandBack::kStreamReset}, {{Pause(30)}}};
}

CcdStages TriggerStopStages(CcdTrigger trigger) {
  return {{HoldFramesWrites(trigger)}, {{AfePacked(0, 3)}}};
}

}  // namespace ostrel::models::ccd
