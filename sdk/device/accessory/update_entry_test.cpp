#include "device/accessory/update_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/accessory/package_writer.h"
#include "device/accessory/sim_flash_camera.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

using testing::FlashCamera;

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const char* tmp = std::getenv("OSTREL_TEST_TMP");
  const std::string dir = tmp != nullptr ? tmp : "/tmp";
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

struct Fixture {
  std::shared_ptr<FlashCamera> camera = std::make_shared<FlashCamera>();
  std::vector<std::string> open_texts;
  bool camera_present = true;

  UpdateOpener Opener() {
    return [this](const std::string& text) -> std::shared_ptr<UpdateCamera> {
      open_texts.push_back(text);
      return camera_present ? camera : nullptr;
    };
  }
};

const std::vector<uint8_t> kFirmware(300, 0x5A);

std::string Package(const std::string& name, const std::string& model_line, const std::string& extra = "") {
  return WriteFile(name, testing::WritePackage(model_line + "\nFIRMWARE 2.0.1 0 300\n" + extra, {{0, kFirmware}}));
}

TEST(UpdateEntry, UpdatesTheNamedCameraAndClosesIt) {
  win::VirtualClockScope clock;
  Fixture f;
  f.camera->model = "CamA (USB3.0)";
  const std::string path = Package("named.pkg", "MODEL CamB CamA");
  EXPECT_EQ(UpdateCameraFromFile("@cam-7;x=1", path.c_str(), f.Opener(), nullptr, nullptr), S_OK);
  EXPECT_EQ(f.open_texts, std::vector<std::string>{"cam-7;updatefw="});
  EXPECT_EQ(f.camera->Bytes(0, 255, kFirmware.size()), kFirmware);
  EXPECT_EQ(f.camera->closes, 1);
  EXPECT_EQ(f.camera->hardware_reads, 0);  // no range in the package: not read
}

TEST(UpdateEntry, RefusalsBeforeAndAfterOpening) {
  win::VirtualClockScope clock;
  const std::string good = Package("good.pkg", "MODEL CamA");
  const std::string other_model = Package("other.pkg", "MODEL CamZ");
  const std::string hw_range = Package("range.pkg", "MODEL *", "HARDWARE 2.0 3.0\n");
  std::vector<uint8_t> bad_digest = testing::WritePackage("MODEL CamA\nFIRMWARE 2.0.1 0 300\n", {{0, kFirmware}});
  bad_digest[2] ^= 1u;
  const std::string damaged = WriteFile("damaged.pkg", bad_digest);
  const std::string crlf =
      WriteFile("crlf.pkg", testing::WritePackage("MODEL CamA\r\nFIRMWARE 2.0.1 0 300\r\n", {{0, kFirmware}}));

  const struct {
    const char* name;
    const char* id;
    std::string path;
    bool camera_present;
    HRESULT open_status;
    HRESULT result;
    bool opened;
  } kCases[] = {
      {"null id", nullptr, good, true, S_OK, E_POINTER, false},
      {"empty id", "", good, true, S_OK, E_INVALIDARG, false},
      {"missing file", "cam", good + ".none", true, S_OK, E_INVALIDARG, false},
      {"bad digest", "cam", damaged, true, S_OK, E_INVALIDARG, false},
      {"CRLF header", "cam", crlf, true, S_OK, E_INVALIDARG, false},
      {"no camera", "cam", good, false, S_OK, E_INVALIDARG, true},
      {"failed open status", "cam", good, true, E_ACCESSDENIED, E_ACCESSDENIED, true},
      {"other model", "cam", other_model, true, S_OK, E_INVALIDARG, true},
      {"hardware below range", "cam", hw_range, true, S_OK, E_INVALIDARG, true},
  };
  for (const auto& c : kCases) {
    Fixture f;
    f.camera_present = c.camera_present;
    f.camera->open_status = c.open_status;
    EXPECT_EQ(UpdateCameraFromFile(c.id, c.path.c_str(), f.Opener(), nullptr, nullptr), c.result) << c.name;
    EXPECT_EQ(!f.open_texts.empty(), c.opened) << c.name;
    EXPECT_EQ(f.camera->page_writes, 0) << c.name;
    EXPECT_EQ(f.camera->closes, c.opened && c.camera_present ? 1 : 0) << c.name;
  }
  Fixture f;
  EXPECT_EQ(UpdateCameraFromFile("cam", nullptr, f.Opener(), nullptr, nullptr), E_POINTER);
  f.camera->hardware = "2.7";
  EXPECT_EQ(UpdateCameraFromFile("cam", hw_range.c_str(), f.Opener(), nullptr, nullptr), S_OK);
}

}  // namespace
}  // namespace ostrel::accessory
