/*
 * Turns the answers of a camera, a source and the profile into the values a live frame starts
 * with. The functions keep no state between calls; the one lasting result is the set of capability
 * flags, which a caller clears before probing because a short probe leaves four of them as they
 * were.
 */
#include "capture/live_source.h"

#include <QFileInfo>
#include <algorithm>

#include "foundation/profile_store.h"
#include "shell/live_commands.h"

namespace kestrix {

namespace {

constexpr uint32_t kOptionHardwareSequencer = 51;
constexpr uint32_t kOptionFiftyEight = 58;
constexpr uint32_t kIoCode47 = 47;
constexpr uint32_t kIoUart = 41;

// A failure such as E_FAIL still counts as implemented: the call exists even if it did not work
// this time.
bool Implemented(int32_t hr) { return hr != E_NOTIMPL; }

}  // namespace

void LiveCameraCaps::Clear() {
  for (std::atomic<bool>* flag : {&triggerMix, &hasOption51, &hasIo47, &hasUart, &hasOption58}) {
    flag->store(false, std::memory_order_relaxed);
  }
}

uint8_t StartTriggerMode(bool hiddenMode, int kind, uint64_t modelFlags, const ProfileStore& profile) {
  if (!hiddenMode || kind != kSourceOstrel || (modelFlags & kModelTriggerSupport) == 0) return 0;
  const int stored = profile.GetProfileInt("CameraTrigger", "Trigger", 0);
  if (stored < 0 || stored > 2) return 0;
  // Trigger support is a mask of two bits, so a model with 0x080000 alone gets this far; a stored
  // 2 then becomes 1.
  if (stored == 2 && (modelFlags & kModelExternalTrigger) == 0) return 1;
  return uint8_t(stored);
}

void ProbeCameraCaps(CameraCalls& camera, bool ioLinesAndTrigger, LiveCameraCaps* caps) {
  constexpr auto relaxed = std::memory_order_relaxed;
  int32_t value = 0;
  caps->hasOption58.store(Implemented(camera.get_Option(kOptionFiftyEight, &value)), relaxed);
  if (!ioLinesAndTrigger) return;
  int32_t mix = 0;
  // Stricter than the other probes: the call must succeed and answer nonzero.
  caps->triggerMix.store(camera.query_Capability("triggermix", &mix) >= 0 && mix != 0, relaxed);
  caps->hasOption51.store(Implemented(camera.get_Option(kOptionHardwareSequencer, &value)), relaxed);
  caps->hasIo47.store(Implemented(camera.IoControl(0, kIoCode47, 0, &value)), relaxed);
  caps->hasUart.store(Implemented(camera.IoControl(0, kIoUart, 0, &value)), relaxed);
}

UartSettings ReadUartSettings(const ProfileStore& profile) {
  const int baud = profile.GetProfileInt("Settings", "UartBaudrate", 0);
  // A negative index is no index: the default.
  return {uint8_t(profile.GetProfileInt("Settings", "UartEnable", 0) != 0), uint8_t(baud < 0 ? 0 : std::min(baud, 4)),
          uint8_t(profile.GetProfileInt("Settings", "UartLinemode", 0) != 0)};
}

uint32_t FamilyWord(const FamilyWordInputs& in) {
  uint32_t v = 0;
  if (in.kind == kSourceCaptureDevice) {
    if (in.subKind == 1) {
      v = 1;
    } else if (in.subKind == 3) {
      v = 8;
    } else if (in.subKind == 2) {
      const int32_t l = in.level;
      if (l >= 40) {
        // Each step with zones adds one bit to 50: 64 gives 114, 128 gives 178 and 512 gives 562.
        v = !in.afZones ? 50 : l >= 80 ? 562 : l >= 60 ? 178 : 114;
      } else if (l >= 11) {
        v = 50;
      } else if (l == 10) {
        v = 18;
      } else if (l >= 2) {
        v = 6;
      } else {
        v = 2;
      }
    }
  }
  if ((in.kind == kSourceOstrel && (in.modelFlags & kModelAutofocus) != 0) ||
      (in.kind == kSourceVarnix && (in.varnixFlags & kVarnixAutofocus) != 0)) {
    // For these two kinds the word is still 0 here, so the result is exactly 0x200.
    v |= kFamilyAutofocusBit;
  }
  return v;
}

QString SourceTitle(int kind, const QString& displayName) {
  return kind == kSourceVideoFile ? QFileInfo(displayName).fileName() : displayName;
}

std::optional<SequencerPreset> AdoptModelSequencer(const std::optional<std::vector<uint8_t>>& stored) {
  // Values of 32 bytes or fewer are turned away before the parser sees them.
  if (!stored || stored->size() <= 32) return std::nullopt;
  std::vector<SequencerPreset> presets = ParseSequencerPresets(stored->data(), stored->size());
  if (presets.size() != 1) return std::nullopt;
  return std::move(presets.front());
}

}  // namespace kestrix
