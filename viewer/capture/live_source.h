#pragma once
// What a live frame decides when its source starts: the trigger mode it starts
// in, the camera's optional capabilities, the UART settings, the family word
// the camera pane is given, the frame's title and the sequencer preset stored
// for the camera's model. Each decision is a plain function of what the source
// and the profile answer; the start sequence calls them in order.

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/sequencer_presets.h"
#include "shell/camera_calls.h"

class ProfileStore;

namespace kestrix {

// Model flag bits the start looks at.
inline constexpr uint64_t kModelTriggerSupport = 0x180000;
inline constexpr uint64_t kModelExternalTrigger = 0x100000;
inline constexpr uint64_t kModelAutofocus = 0x800000;
inline constexpr uint64_t kModelSt4Port = 0x200;  // an ST4 autoguider port
inline constexpr uint32_t kVarnixAutofocus = 0x10000;
inline constexpr uint32_t kFamilyAutofocusBit = 0x200;

// The live camera's optional capabilities, written by the start on the
// user-interface thread and read by the engine thread's hooks: relaxed atomics.
struct LiveCameraCaps {
  std::atomic<bool> triggerMix{false};
  std::atomic<bool> hasOption51{false};
  std::atomic<bool> hasIo47{false};
  std::atomic<bool> hasUart{false};
  std::atomic<bool> hasOption58{false};

  void Clear();
};

// The mode the engine starts in: outside the hidden mode always video (0); in
// it, for an Ostrel camera with trigger support, "CameraTrigger" "Trigger"
// (above 2: 0; external without external trigger: software).
uint8_t StartTriggerMode(bool hiddenMode, int kind, uint64_t modelFlags, const ProfileStore& profile);

// The probes of an Ostrel camera's optional capabilities. The trigger ones are
// asked only of a model with I/O lines and trigger support; only an answer of
// E_NOTIMPL clears a flag.
void ProbeCameraCaps(CameraCalls& camera, bool ioLinesAndTrigger, LiveCameraCaps* caps);

struct UartSettings {  // bytes: the trigger sheet's advanced page writes them in place
  uint8_t enable = 0;
  uint8_t baudrate = 0;  // index 0..4
  uint8_t linemode = 0;
};
UartSettings ReadUartSettings(const ProfileStore& profile);

// The camera pane's family word of a started source. `level` is the HIS
// device level (property 20) of an engine device of family 2; `afZones`
// whether such a device of level 40 or more has an autofocus zone grid and
// answered its current zone.
struct FamilyWordInputs {
  int kind = 0;
  uint32_t subKind = 0;
  int32_t level = 0;
  bool afZones = false;
  uint64_t modelFlags = 0;   // Ostrel cameras
  uint32_t varnixFlags = 0;  // Varnix cameras
};
uint32_t FamilyWord(const FamilyWordInputs& in);

// The name shown in titles: a video file's file name, else the display name.
QString SourceTitle(int kind, const QString& displayName);

// The sequence stored for a model with trigger support: adopted only when the
// value holds exactly one preset.
std::optional<SequencerPreset> AdoptModelSequencer(const std::optional<std::vector<uint8_t>>& stored);

}  // namespace kestrix
