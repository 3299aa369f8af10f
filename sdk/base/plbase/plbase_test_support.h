// Test helpers for the pipeline base: a sensor that records every slot call as one
// line ("SetExpoTimeInternal 10000") in call order, a model record builder, and a
// configuration object backed by a private INI file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/sensor_test_support.h"

namespace ostrel::testing {

class RecordingCam : public StubCam {
 public:
  std::vector<std::string> calls;
  uint32_t caps = 0;
  bool open = true;
  uint32_t max_frame_rate = 0;
  uint32_t min_frame_rate = 1;
  uint8_t overclock = 0;  // the overclock maximum slot 106 answers
  std::vector<uint8_t> defect_bytes;
  std::vector<uint8_t> eeprom = std::vector<uint8_t>(256, 0xFF);
  std::vector<FormatList> excluded;  // per resolution

  void Log(const std::string& name, long long a = 0, long long b = 0, int n = 1) {
    std::string line = name;
    if (n >= 1) line += " " + std::to_string(a);
    if (n >= 2) line += " " + std::to_string(b);
    calls.push_back(line);
  }
  // Calls whose line starts with `prefix`, in order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  uint32_t GetCaps() override { return caps; }
  bool IsOpen() override { return open; }
  HRESULT SetExpoTimeInternal(uint32_t t) override { Log("SetExpoTimeInternal", t); return S_OK; }
  HRESULT SetExpoGainInternal(uint16_t g) override { Log("SetExpoGainInternal", g); return S_OK; }
  HRESULT SetExpoBothInternal(uint32_t t, uint16_t g) override { Log("SetExpoBothInternal", t, g, 2); return S_OK; }
  HRESULT SetSpeedInternal(uint16_t s, bool) override { Log("SetSpeedInternal", s); return S_OK; }
  uint32_t ReadDefectList(std::vector<uint8_t>& list) override {
    Log("ReadDefectList", 0, 0, 0);
    list = defect_bytes;
    return uint32_t(list.size());
  }
  void SetHighBitDepth(bool deep) override { Log("SetHighBitDepth", deep); }
  void SetPixelFormat(uint8_t f) override { Log("SetPixelFormat", f); }
  HRESULT SetBinSkipMode(int32_t m) override { Log("SetBinSkipMode", m); return bin_skip_result; }
  HRESULT bin_skip_result = S_OK;  // what the sensor's bin-or-skip change answers
  HRESULT SetHeat(int32_t v) override { Log("SetHeat", v); return S_OK; }
  HRESULT SetTecEnable(int32_t v) override { Log("SetTecEnable", v); return S_OK; }
  HRESULT SetTECTarget(int16_t v) override { Log("SetTECTarget", v); return S_OK; }
  HRESULT SetFanSpeed(int32_t v) override { Log("SetFanSpeed", v); return S_OK; }
  HRESULT SetConversionGain(int32_t v) override { Log("SetConversionGain", v); return S_OK; }
  HRESULT SetBlackLevel(int32_t v) override { Log("SetBlackLevel", v); return S_OK; }
  HRESULT SetLowNoiseInternal(int32_t v) override { Log("SetLowNoiseInternal", v); return S_OK; }
  uint32_t GetMaxFrameRate() override { return max_frame_rate; }
  uint32_t GetMinFrameRate() override { return min_frame_rate; }
  HRESULT SetFrameRate(uint32_t v) override { Log("SetFrameRate", v); return S_OK; }
  HRESULT SetBandwidth(uint8_t v, bool apply) override { Log("SetBandwidth", v, apply, 2); return S_OK; }
  HRESULT SetSharpen(int32_t v) override { Log("SetSharpen", v); return S_OK; }
  HRESULT SetDenoise(uint8_t v) override { Log("SetDenoise", v); return S_OK; }
  HRESULT SetHwPercent(int32_t v) override { Log("SetHwPercent", v); return S_OK; }
  HRESULT SetAntiShutter(int32_t v) override { Log("SetAntiShutter", v); return S_OK; }
  HRESULT SetGlobalReset(int32_t v) override { Log("SetGlobalReset", v); return S_OK; }
  HRESULT SetSequencerExpoTime(uint32_t s, uint32_t t) override { Log("SetSequencerExpoTime", s, t, 2); return S_OK; }
  HRESULT SetSequencerGain(uint32_t s, uint32_t g) override { Log("SetSequencerGain", s, g, 2); return S_OK; }
  HRESULT SetTestPattern(uint16_t v) override { Log("SetTestPattern", v); return S_OK; }
  HRESULT bWriteLevelRange(uint16_t mode, const RoiRect*, const uint8_t* lo, const uint8_t* hi) override {
    Log("bWriteLevelRange", int16_t(mode), lo != nullptr && hi != nullptr ? lo[0] * 1000 + hi[0] : -1, 2);
    return S_OK;
  }
  HRESULT SetLightSource(int32_t v) override { Log("SetLightSource", v); return S_OK; }
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override { Log("SetHdrKb", k, b, 2); return S_OK; }
  HRESULT SetHdrThreshold(uint16_t t) override { Log("SetHdrThreshold", t); return S_OK; }
  HRESULT SetOverclock(int32_t v) override { Log("SetOverclock", v); return S_OK; }
  HRESULT SetBitRange(int32_t v) override { Log("SetBitRange", v); return S_OK; }
  uint8_t HasOverClock() override { return overclock; }
  FormatList GetExcludedFormats(uint8_t r) override { return r < excluded.size() ? excluded[r] : FormatList{}; }
  HRESULT SetLowPower(int32_t v) override { Log("SetLowPower", v); return S_OK; }
  HRESULT SetDefectHW(int32_t v) override { Log("SetDefectHW", v); return S_OK; }
  HRESULT SetReadoutMode(uint8_t v) override { Log("SetReadoutMode", v); return S_OK; }
  HRESULT SetTaillight(int32_t v) override { Log("SetTaillight", v); return S_OK; }
  HRESULT SetCDS(int32_t v) override { Log("SetCDS", v); return S_OK; }
  HRESULT SetTriggerCancelMode(uint8_t v) override { Log("SetTriggerCancelMode", v); return S_OK; }
  HRESULT IspSetWB(int32_t r, int32_t, int32_t) override { Log("IspSetWB", r); return S_OK; }
  HRESULT IspSetBB(uint16_t r, uint16_t, uint16_t) override { Log("IspSetBB", r); return S_OK; }
  HRESULT IspSetMatrix(const double*) override { Log("IspSetMatrix", 0, 0, 0); return S_OK; }
  HRESULT IspSetGamma(const uint16_t*, uint8_t bits) override { Log("IspSetGamma", bits); return S_OK; }
  HRESULT IspSetAERect(uint16_t x, uint16_t w, uint16_t y, uint16_t h) override {
    calls.push_back("IspSetAERect " + std::to_string(x) + " " + std::to_string(w) + " " + std::to_string(y) + " " +
                    std::to_string(h));
    return S_OK;
  }
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) override {
    if (address >= eeprom.size()) return 0;
    const uint32_t n = std::min<uint32_t>(length, uint32_t(eeprom.size() - address));
    std::memcpy(buffer, eeprom.data() + address, n);
    return n;
  }
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) override {
    Log("WriteEEPROM", address, length, 2);
    if (address + length > eeprom.size()) return E_INVALIDARG;
    std::memcpy(eeprom.data() + address, buffer, length);
    return length;
  }
};

inline constexpr uint64_t kColourSensor = kFlagCmos | kFlagRaw8;

// A small colour model: 64 x 48 and 32 x 24, exposure 100 .. 1000000 us, gain 100 .. 1000.
inline ModelRecord MakeModel(uint64_t flags = kColourSensor) {
  ModelRecord m;
  m.info.name = "TestCam";
  m.info.flag = flags;
  m.info.maxspeed = 3;
  m.info.preview = 2;
  m.info.maxfanspeed = 2;
  m.info.res[0] = {64, 48};
  m.info.res[1] = {32, 24};
  m.maxwidth = 64;
  m.maxheight = 48;
  m.expomin = 100;
  m.expomax = 1000000;
  m.defexpo = 10000;
  m.gainmin = 100;
  m.gainmax = 1000;
  m.defgain = 100;
  m.maxbitdepth = 8;
  m.bayer = 1;
  m.defectnum = 2;
  m.tectargetmin = -500;
  m.tectargetmax = 300;
  m.heatmax = 10;
  m.lightsourcemax = 100;
  m.wbgain = {256, 256, 256};
  m.colormatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return m;
}

// Each test gets a private folder with an INI file as the configuration source.
class PlBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "plb.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ini_ = (dir_ / "cam.ini").string();
    saved_flag_ = g_private_flag.load();
    g_private_flag.store(kFlagLevelNormal);
  }
  void TearDown() override {
    g_private_flag.store(saved_flag_);
    ResetGlobalOptions();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes `text` as the INI source before the configuration object reads it.
  void WriteIni(const std::string& text) { std::ofstream(ini_) << text; }
  std::unique_ptr<Implcfg> MakeConfig(const std::string& extra = "") {
    return std::make_unique<Implcfg>("TestCam", extra + "ini=" + ini_);
  }

  std::filesystem::path dir_;
  std::string ini_;
  uint32_t saved_flag_ = 0;
};

// A pipeline base on a recording sensor with an opened device and a pipeline.
struct Rig {
  ModelRecord model;
  std::unique_ptr<Implcfg> config;
  RecordingCam cam;
  std::unique_ptr<PlBase> base;

  Rig(const ModelRecord& m, std::unique_ptr<Implcfg> cfg, uint32_t caps = 0) : model(m), config(std::move(cfg)) {
    cam.caps = caps;
    cam.m_model = &model;
    base = std::make_unique<PlBase>(&model, config.get());
    base->m_sensor = &cam;
  }
  // First open and resolution 0, with the call log cleared afterwards.
  void Open() {
    base->PlbFirstOpen2();
    base->InitPipeLineStep1(0);
    cam.calls.clear();
  }
};

}  // namespace ostrel::testing
