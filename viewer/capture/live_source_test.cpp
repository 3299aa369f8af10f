/*
 * Checks the start decisions one by one, without a real camera. The profile cases write values
 * into an in-memory store and read them back through the function under test, the family words
 * come from a table of inputs, and the capability probes run against a fake whose answers are
 * looked up by call name. No state passes from one test to another.
 */
#include "capture/live_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/profile_store.h"
#include "shell/live_commands.h"

namespace kestrix {
namespace {

TEST(LiveSourceStart, TriggerModeFromTheProfileOnlyInTheHiddenMode) {
  struct Case {
    bool hidden;
    int kind;
    uint64_t flags;
    int stored;
    uint8_t want;
  };
  // The flags tell the rows apart: 0x180000 holds both trigger bits, so a stored 2 stays 2, while
  // 0x080000 lacks the external one and 2 drops to 1. Stored 5 and -1 are out of range and give 0,
  // as do a visible mode, a model without trigger bits and another kind of source.
  const Case cases[] = {
      {true, kSourceOstrel, 0x180000, 5, 0},   {true, kSourceOstrel, 0x180000, 2, 2},
      {true, kSourceOstrel, 0x080000, 2, 1},   {true, kSourceOstrel, 0x080000, 1, 1},
      {true, kSourceOstrel, 0x180000, -1, 0},  {false, kSourceOstrel, 0x180000, 1, 0},
      {true, kSourceOstrel, 0, 1, 0},          {true, kSourceVarnix, 0x180000, 1, 0},
  };
  for (const Case& c : cases) {
    MemoryProfileStore profile;
    profile.WriteProfileInt("CameraTrigger", "Trigger", c.stored);
    EXPECT_EQ(StartTriggerMode(c.hidden, c.kind, c.flags, profile), c.want)
        << c.hidden << " kind " << c.kind << " flags " << c.flags << " stored " << c.stored;
  }
}

TEST(LiveSourceStart, UartBaudrateIsCappedAtFour) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("Settings", "UartEnable", 1);
  // One value above the cap, the cap itself, one inside the range and one negative. The line mode
  // is never written, so it must read as off.
  for (const auto& [stored, want] : {std::pair{9, 4}, std::pair{4, 4}, std::pair{2, 2}, std::pair{-3, 0}}) {
    profile.WriteProfileInt("Settings", "UartBaudrate", stored);
    const UartSettings uart = ReadUartSettings(profile);
    EXPECT_EQ(uart.baudrate, want) << stored;
    EXPECT_TRUE(uart.enable);
    EXPECT_FALSE(uart.linemode);
  }
}

TEST(LiveSourceStart, FamilyWords) {
  struct Case {
    FamilyWordInputs in;
    uint32_t want;
  };
  // Levels sit on both sides of each boundary (1 and 2, 9 to 11, 39 and 40). Level 39 with zones
  // stays 50 because zones count from 40 upwards, and level 85 without zones falls back to 50. The
  // last row shows that a video file ignores the model's autofocus flag.
  const Case cases[] = {
      {{.kind = kSourceCaptureDevice, .subKind = 1}, 1},
      {{.kind = kSourceCaptureDevice, .subKind = 3}, 8},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 0}, 2},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 1}, 2},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 2}, 6},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 9}, 6},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 10}, 18},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 11}, 50},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 39, .afZones = true}, 50},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 40, .afZones = true}, 114},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 60, .afZones = true}, 178},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 85, .afZones = true}, 562},
      {{.kind = kSourceCaptureDevice, .subKind = 2, .level = 85, .afZones = false}, 50},
      {{.kind = kSourceOstrel, .modelFlags = 0x800000}, 0x200},
      {{.kind = kSourceOstrel, .modelFlags = 0x180000}, 0},
      {{.kind = kSourceVarnix, .varnixFlags = 0x10000}, 0x200},
      {{.kind = kSourceVideoFile, .modelFlags = 0x800000}, 0},
  };
  // Each failure message names the kind, sub-kind and level, since the rows have no names of their
  // own.
  for (const Case& c : cases) {
    EXPECT_EQ(FamilyWord(c.in), c.want) << "kind " << c.in.kind << " sub " << c.in.subKind << " level " << c.in.level;
  }
}

TEST(LiveSourceStart, TitlesAFileByItsNameAndAStreamByItsUrl) {
  // Just the video file is cut to its last path part; a stream address also contains slashes and
  // must come through whole.
  EXPECT_EQ(SourceTitle(kSourceVideoFile, QStringLiteral("/data/run 3/clip.avi")), QStringLiteral("clip.avi"));
  EXPECT_EQ(SourceTitle(kSourceBroadcast, QStringLiteral("rtsp://10.0.0.2/live")), QStringLiteral("rtsp://10.0.0.2/live"));
  EXPECT_EQ(SourceTitle(kSourceOstrel, QStringLiteral("SIM M15B2")), QStringLiteral("SIM M15B2"));
}

TEST(LiveSourceStart, TheModelSequenceIsAdoptedOnlyWithExactlyOnePreset) {
  const SequencerPreset one{QString(), {{0, 0, 0}, {1000, 0, 20}}};
  EXPECT_EQ(AdoptModelSequencer(SerializeSequencerPresets({one})), one);
  EXPECT_FALSE(AdoptModelSequencer(SerializeSequencerPresets({one, one})).has_value());
  // An empty list still serializes to a value, so this differs from the missing value tested last.
  EXPECT_FALSE(AdoptModelSequencer(SerializeSequencerPresets({})).has_value());
  std::vector<uint8_t> damaged = SerializeSequencerPresets({one});
  // Flipping one bit is enough for the whole value to be refused.
  damaged[20] ^= 0x10;  // the digest
  EXPECT_FALSE(AdoptModelSequencer(damaged).has_value());
  EXPECT_FALSE(AdoptModelSequencer(std::nullopt).has_value());
}

// A camera whose optional calls answer what a test sets; E_NOTIMPL unless set.
class ProbedCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }
  int32_t get_Option(uint32_t option, int32_t* value) override { return Answer("option " + std::to_string(option), value); }
  int32_t IoControl(uint32_t, uint32_t code, int32_t, int32_t* value) override {
    return Answer("io " + std::to_string(code), value);
  }
  int32_t query_Capability(const char* name, int32_t* value) override { return Answer(name, value); }
  std::map<std::string, int32_t> answers;  // call -> result (value 1 when it succeeds)

 private:
  // A listed call writes 1 whatever its result is; an unlisted one leaves the caller's value
  // untouched and answers E_NOTIMPL.
  int32_t Answer(const std::string& call, int32_t* value) {
    const auto it = answers.find(call);
    if (it == answers.end()) return E_NOTIMPL;
    *value = 1;
    return it->second;
  }
};

TEST(LiveSourceStart, CapabilityProbesSetAndClearTheFlags) {
  ProbedCamera full;
  full.answers = {{"option 58", S_OK}, {"option 51", S_OK}, {"io 47", S_OK}, {"io 41", E_FAIL}, {"triggermix", S_OK}};
  LiveCameraCaps caps;
  ProbeCameraCaps(full, true, &caps);
  EXPECT_TRUE(caps.hasOption58 && caps.hasOption51 && caps.hasIo47 && caps.triggerMix);
  EXPECT_TRUE(caps.hasUart) << "a failure other than not-implemented keeps the capability";

  ProbedCamera none;
  // The same flags are used again, all true by now, so this proves that the probe stores false and
  // does not merely set true.
  ProbeCameraCaps(none, true, &caps);
  EXPECT_FALSE(caps.hasOption58 || caps.hasOption51 || caps.hasIo47 || caps.hasUart || caps.triggerMix);

  // Without I/O lines and trigger support only option 58 is asked.
  caps.hasIo47 = true;
  // The flag set by hand must survive, although this camera would answer the call.
  ProbeCameraCaps(full, false, &caps);
  EXPECT_TRUE(caps.hasOption58);
  EXPECT_TRUE(caps.hasIo47) << "the start clears the flags before it probes; the probe leaves them";
  caps.Clear();
  EXPECT_FALSE(caps.hasIo47 || caps.hasOption58);
}

}  // namespace
}  // namespace kestrix
