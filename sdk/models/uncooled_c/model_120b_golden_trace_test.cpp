// Golden traces of CModel120B per record: open; start at both resolutions at 8 bits and
// deep; the bandwidth and the precise frame rate; exposures from below the offset to past
// the frame; gains; the depth there and back; a region and the full frame; software
// trigger with a count, continuous and cancel; the sequencer's steps; external trigger;
// strobe delay and duration; video mode again; the thermometer (1262 from FPGA 0x0600 also
// realtime on, a window, realtime off); stop; then the binned
// readout with its cropped region (1266 has none). Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_120b.h"

namespace ostrel::models::uncooled_c {
namespace {

// One test case: a catalogue record, the simulated camera to plug in for it, and the driver row to
// run. The file name also becomes the test's name, so it has to be unique and use only letters,
// digits and underscores.
struct GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row120B* row;
  bool binned = true;  // the camera has a binned readout
  uint16_t version = 0;  // 0: the simulated camera's version word; else this one
};

// Record numbers are positions in Models(), so they must follow the catalogue if its order
// changes. Records 906 and 908 appear twice, the second time with a version and a file name of
// their own.
const GoldenRecord kGoldenRecords[] = {
    {"model120b_m120b", 862, "SIM-M120B", &kCModel120B},
    {"model120b_m120b_b", 863, "SIM-M120B", &kCModel120B},
    {"model120b_m120b_usb2", 864, "SIM-M120B-USB2", &kCModel120B},
    {"model120b_m120b_b_usb2", 865, "SIM-M120B-USB2", &kCModel120B},
    {"model120b_m10c8", 866, "SIM-M10C8", &kCModel10C8},
    {"model120b_m10c8_b", 867, "SIM-M10C8", &kCModel10C8},
    {"model120b_m10c8_usb2", 868, "SIM-M10C8-USB2", &kCModel10C8},
    {"model120b_m10c8_b_usb2", 869, "SIM-M10C8-USB2", &kCModel10C8},
    {"model120b_m125c", 870, "SIM-M125C", &kCModel125C},
    {"model120b_m125c_b", 871, "SIM-M125C", &kCModel125C},
    {"model120b_m125c_usb2", 872, "SIM-M125C-USB2", &kCModel125C},
    {"model120b_m125c_b_usb2", 873, "SIM-M125C-USB2", &kCModel125C},
    {"model120b_m10ca", 876, "SIM-M10CA", &kCModel10CA},
    {"model120b_m10ca_b", 877, "SIM-M10CA", &kCModel10CA},
    {"model120b_m10ca_usb2", 878, "SIM-M10CA-USB2", &kCModel10CA},
    {"model120b_m10ca_b_usb2", 879, "SIM-M10CA-USB2", &kCModel10CA},
    {"model120b_m125e", 880, "SIM-M125E", &kCModel125E},
    {"model120b_m125e_b", 881, "SIM-M125E", &kCModel125E},
    {"model120b_m125e_usb2", 882, "SIM-M125E-USB2", &kCModel125E},
    {"model120b_m125e_b_usb2", 883, "SIM-M125E-USB2", &kCModel125E},
    {"model120b_m1266", 886, "SIM-M1266", &kCModel1266, false},
    {"model120b_m1266_usb2", 887, "SIM-M1266-USB2", &kCModel1266, false},
    {"model120b_m1209", 888, "SIM-M1209", &kCModel1209},
    {"model120b_m1209_b", 889, "SIM-M1209", &kCModel1209},
    {"model120b_m1209_usb2", 890, "SIM-M1209-USB2", &kCModel1209},
    {"model120b_m1209_b_usb2", 891, "SIM-M1209-USB2", &kCModel1209},
    {"model120b_m123f", 894, "SIM-M123F", &kCModel123F},
    {"model120b_m123f_b", 895, "SIM-M123F", &kCModel123F},
    {"model120b_m123f_usb2", 896, "SIM-M123F-USB2", &kCModel123F},
    {"model120b_m123f_b_usb2", 897, "SIM-M123F-USB2", &kCModel123F},
    {"model120b_m1260", 898, "SIM-M1260", &kCModel1260},
    {"model120b_m1260_b", 899, "SIM-M1260", &kCModel1260},
    {"model120b_m1260_usb2", 900, "SIM-M1260-USB2", &kCModel1260},
    {"model120b_m1260_b_usb2", 901, "SIM-M1260-USB2", &kCModel1260},
    {"model120b_m123d", 902, "SIM-M123D", &kCModel123D},
    {"model120b_m123d_b", 903, "SIM-M123D", &kCModel123D},
    {"model120b_m123d_usb2", 904, "SIM-M123D-USB2", &kCModel123D},
    {"model120b_m123d_b_usb2", 905, "SIM-M123D-USB2", &kCModel123D},
    {"model120b_m1262", 906, "SIM-M1262", &kCModel1262},
    {"model120b_m1262_b", 907, "SIM-M1262", &kCModel1262},
    {"model120b_m1262_usb2", 908, "SIM-M1262-USB2", &kCModel1262},
    {"model120b_m1262_b_usb2", 909, "SIM-M1262-USB2", &kCModel1262},
    // From FPGA 0x0600 on: the frame memory's ring, the depth hold, the flushes, realtime.
    {"model120b_m1262_fpga0600", 906, "SIM-M1262", &kCModel1262, true, 0x0600},
    {"model120b_m1262_fpga0600_usb2", 908, "SIM-M1262-USB2", &kCModel1262, true, 0x0600},
};

// OpenAt brings up the simulated camera and its driver, and Scenarios then drives them through one
// fixed script and returns the recorded text. The simulator, camera, config and driver members
// come from DriverSimTest.
class Model120BGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel120B, Row120B>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  CModel120B& OpenAt(const GoldenRecord& r) {
    // Open is given just the profile's name, which is enough when no answer has to change. The
    // rest of the function does the opening by hand around an altered profile.
    if (r.version == 0) return Open(r.record, r.model, *r.row);
    const camsim::Profile* base = camsim::FindProfile(r.model);
    // The answers are copied so that the version can be replaced for this test alone, leaving the
    // shared profile as it was.
    answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& a : answers_)
      if (a.address == 0xFEFF) a.value = r.version;
    profile_ = *base;
    // Must follow the copy from *base, which would otherwise leave the profile pointing at the
    // unaltered answers. Both have to be complete before Plug.
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // Runs the script on one driver. Calls come first and the Section after them names what they
  // sent, so a step put on the other side of its Section lands under the wrong heading. Settings
  // carry over from step to step, so reordering changes later sections too. Return values are
  // dropped because the trace is what gets compared.
  std::string Scenarios(const GoldenRecord& r) {
    CModel120B& d = OpenAt(r);
    group2::GoldenSections g(*cam);
    // The last argument is the number of resolutions to start at; a camera without a binned
    // readout has one.
    cooled_a::testing::OpenAndStartSections(d, g, r.binned ? 2 : 1);
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {5, 14, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(33, true);
    g.Section("bandwidth 33 %");
    (void)d.SetBandwidth(100, true);
    // Puts the bandwidth back so that the sections below do not run at 33 %.
    g.Section("bandwidth 100 % again");
    // The format field is set by hand before the call, 2 with deep samples and 0 with 8-bit ones.
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 1024}));
    g.Section("region {0, 0, 1024, 1024}");
    // An empty region stands for the full frame and undoes the crop before the trigger steps.
    d.WriteRoiRegisters({});
    g.Section("full frame");
    d.m_trigger_mode = 1;
    // The argument is the mode being left, while the field already holds the new one: 1 with 0
    // here, 2 with 1 for the external trigger, 0 with 2 on the return to video.
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    // The count doubles as a command: 3 asks for three frames, 0xFFFF runs continuously and 0
    // cancels.
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    (void)d.SetSequencerMode(2);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer on, step 1 20000 us at 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
    (void)d.SetStrobeDelayTime(20);
    (void)d.SetStrobeDuration(100);
    g.Section("strobe delay 20 us, duration 100 us");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    // The reading itself is not checked; what counts is the traffic it causes.
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    // Only the 1262 entries with a version set get here. The full frame is written again while
    // realtime is on so that the trace shows the window and ring writes of that mode, and realtime
    // is off again before the stop.
    if (r.version != 0) {
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      d.WriteRoiRegisters({});
      g.Section("full frame in realtime");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
    }
    (void)d.StopCamera();
    g.Section("stop");
    if (!r.binned) return g.Text();
    (void)d.StartCamera(1);
    // The binned start was recorded in the opening sections, so its traffic is discarded and the
    // next section holds just the region.
    g.Skip();
    // The left edge is not 0, so the horizontal offset shows in the trace: on 1209, if AlignRoi
    // leaves x at 64, 0xA600 is (64 + 4) / 4 = 17.
    d.WriteRoiRegisters(d.AlignRoi({64, 0, 576, 256}));
    g.Section("binned region {64, 0, 576, 256}");
    return g.Text();
  }
 private:
  // Members rather than locals of OpenAt, since they are still needed after it returns.
  std::vector<camsim::Responder> answers_;  // the camera keeps views of both
  camsim::Profile profile_{};
};

// The whole script runs before the comparison, so a mismatch is reported against the complete
// trace.
TEST_P(Model120BGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

// Naming each case after its golden file lets a failing test point straight at the file to look
// at.
INSTANTIATE_TEST_SUITE_P(Records, Model120BGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
