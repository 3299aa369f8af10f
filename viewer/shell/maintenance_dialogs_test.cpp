#include "maintenance_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstring>
#include <string>
#include <vector>

#include "profile_store.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Records each call; VenReq answers with `answer` bytes 0xA0, 0xA1, ... and claims
// `claimed` transferred bytes.
class RecordingCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t obscure, uint8_t request, uint8_t direction, uint16_t index, uint16_t value,
                 void* buffer, uint32_t length, uint32_t* transferred) override {
    calls.push_back({obscure, request, direction, index, value, length});
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    sent.assign(bytes, bytes + length);
    if (direction == 1) {
      for (uint32_t i = 0; i < std::min(answer, length); ++i) static_cast<uint8_t*>(buffer)[i] = uint8_t(0xA0 + i);
      *transferred = claimed;
    }
    return result;
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    names.emplace_back(name);
    int16_t v = 0;
    if (length == 2) std::memcpy(&v, data, 2);
    set_values.push_back(v);
    return result;
  }
  int32_t PutRealTime(int32_t) override { return 0; }

  struct Call {
    uint8_t obscure, request, direction;
    uint16_t index, value;
    uint32_t length;
  };
  std::vector<Call> calls;
  std::vector<uint8_t> sent;
  std::vector<std::string> names;
  std::vector<int16_t> set_values;
  uint32_t answer = 0, claimed = 0;
  int32_t result = 0;
};

template <class T>
T* Find(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString::number(id));
}

TEST(MaintenanceDialogs, FactoryDialogAppliesInOrderAndSkipsUnbound) {
  std::vector<std::string> log;
  MaintenanceLibraries libs;
  libs.get_ipp = [] { return true; };
  libs.set_ipp = [&](bool on) { log.push_back("set_ipp " + std::to_string(on)); };
  libs.factory_mode = [&](int on) { log.push_back("factorymode " + std::to_string(on)); };
  libs.get_framerate = [] { return 80u; };
  libs.set_framerate = [&](uint32_t p) { log.push_back("framerate " + std::to_string(p)); };
  libs.varnix_private_flag = [&](uint32_t v, uint32_t m) {
    log.push_back("varnix " + std::to_string(v) + "/" + std::to_string(m));
    return 0u;
  };
  libs.get_private_flag = [] { return kPrivateFlagSimd; };
  libs.put_private_flag = [&](uint32_t s, uint32_t c) {
    log.push_back("private " + std::to_string(s) + "/" + std::to_string(c));
    return 0u;
  };
  SetFactoryModeOff(true);
  int refreshed = 0, posted = 0;
  RunSecretCommand(nullptr, libs, [&] { return ++refreshed, true; }, [&] { ++posted; }, [](QDialog& d) {
    auto& dlg = static_cast<CSecretDlg&>(d);
    EXPECT_TRUE(Find<QRadioButton>(&dlg, 1197)->isChecked());
    EXPECT_EQ(Find<QSpinBox>(&dlg, 1041)->value(), 80);
    EXPECT_FALSE(Find<QCheckBox>(&dlg, 1059)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dlg, 1066)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dlg, 1172)->isChecked());
    Find<QRadioButton>(&dlg, 1207)->setChecked(true);
    Find<QCheckBox>(&dlg, 1059)->setChecked(true);
    Find<QCheckBox>(&dlg, 1066)->setChecked(false);
    Find<QCheckBox>(&dlg, 1172)->setChecked(false);
    Find<QSpinBox>(&dlg, 1041)->setValue(250);
    dlg.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"set_ipp 0", "factorymode 1", "varnix 32/32", "private 8192/8192",
                                           "private 0/16384", "framerate 250"}));
  EXPECT_FALSE(FactoryModeOff());
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(posted, 1);

  // Back off, with nothing bound but the engine: the rest is skipped; a list that did
  // not change posts nothing.
  MaintenanceLibraries engine_only;
  engine_only.factory_mode = [&](int on) { log.push_back("factorymode " + std::to_string(on)); };
  log.clear();
  RunSecretCommand(nullptr, engine_only, [&] { return ++refreshed, false; }, [&] { ++posted; }, [](QDialog& d) {
    Find<QRadioButton>(&d, 1197)->setChecked(true);
    d.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"factorymode 0"}));
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(posted, 1);
  // Cancelled: the mode stays, nothing is refreshed.
  RunSecretCommand(nullptr, engine_only, [&] { return ++refreshed, true; }, [&] { ++posted; },
                   [](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
  EXPECT_EQ(refreshed, 2);
  EXPECT_TRUE(FactoryModeOff());
}

struct VenReqCase {
  const char* name;
  int direction;  // 0 OUT, 1 IN
  const char* length;
  const char* buffer;
  uint32_t answer, claimed;
  int32_t result;
  const char* shown_length;
  const char* shown_buffer;
  const char* result_prefix;
  std::vector<uint8_t> sent;
};

TEST(MaintenanceDialogs, VendorRequest) {
  const VenReqCase cases[] = {
      {"IN, camera answers 4", 1, "a", "", 4, 4, 0, "4", "a0a1a2a3", "HRESULT: OK", {}},
      {"IN, camera claims 20", 1, "a", "", 10, 20, 0, "a", "a0a1a2a3a4a5a6a7a8a9", "HRESULT: OK", {}},
      {"IN fails", 1, "a", "stale", 0, 0, int32_t(0x80004005u), "a", "", "HRESULT: FAIL", {}},
      {"IN other error", 1, "2", "", 0, 0, int32_t(0x8007001Fu), "2", "", "HRESULT: 0x8007001f", {}},
      {"OUT", 0, "2", "0aFF", 0, 0, 0, "2", "0aFF", "HRESULT: OK", {0x0A, 0xFF}},
      {"OUT longer text", 0, "2", "0aFF12", 0, 0, 0, "2", "0aFF12", "HRESULT: OK", {0x0A, 0xFF}},
      {"OUT non-digit", 0, "1", "0g", 0, 0, 0, "1", "0g", "HRESULT: OK", {0x00}},
  };
  for (const VenReqCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCamera camera;
    camera.answer = c.answer;
    camera.claimed = c.claimed;
    camera.result = c.result;
    CVenReqDlg dialog([&] { return &camera; });
    EXPECT_EQ(Find<QComboBox>(&dialog, 1143)->currentText(), "OUT");
    Find<QComboBox>(&dialog, 1143)->setCurrentIndex(c.direction);
    Find<QLineEdit>(&dialog, 1039)->setText("1c3");  // low byte goes out
    Find<QLineEdit>(&dialog, 1041)->setText(" 12 ");
    Find<QLineEdit>(&dialog, 1050)->setText("");
    Find<QLineEdit>(&dialog, 1057)->setText(c.length);
    Find<QLineEdit>(&dialog, 1044)->setText(c.buffer);
    Find<QCheckBox>(&dialog, 1059)->setChecked(true);
    dialog.accept();
    ASSERT_EQ(camera.calls.size(), 1u);
    EXPECT_EQ(camera.calls[0].obscure, 1);
    EXPECT_EQ(camera.calls[0].request, 0xC3);
    EXPECT_EQ(camera.calls[0].direction, c.direction);
    EXPECT_EQ(camera.calls[0].index, 0x12);
    EXPECT_EQ(camera.calls[0].value, 0);
    if (c.direction == 0) {
      EXPECT_EQ(camera.sent, c.sent);
    }
    EXPECT_EQ(Find<QLineEdit>(&dialog, 1057)->text(), c.shown_length);
    EXPECT_EQ(Find<QLineEdit>(&dialog, 1044)->text(), c.shown_buffer);
    EXPECT_TRUE(Find<QLabel>(&dialog, 1141)->text().startsWith(c.result_prefix))
        << Find<QLabel>(&dialog, 1141)->text().toStdString();
  }
}

TEST(MaintenanceDialogs, VendorRequestRefusals) {
  RecordingMessageSink sink;
  RecordingCamera camera;
  CVenReqDlg dialog([&] { return &camera; });
  Find<QLineEdit>(&dialog, 1041)->setText("12x");
  dialog.accept();
  EXPECT_TRUE(camera.calls.empty());
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, xlate_qstring("ids_inputv"));
  // No live Ostrel camera: nothing is sent and nothing is said.
  CVenReqDlg without([] { return static_cast<CameraCalls*>(nullptr); });
  without.accept();
  EXPECT_EQ(sink.shown.size(), 1u);
  // Cancel only hides.
  dialog.show();
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(MaintenanceDialogs, AdOffset) {
  struct Case {
    const char* name;
    const char* text;
    int32_t camera_result;
    bool applied;
    std::vector<int16_t> sent;
    int stored;  // 99: untouched
    const char* message_key;
  } cases[] = {
      {"lowest", "-255", 0, true, {-255}, -255, nullptr},
      {"out of range", "256", 0, false, {}, 99, "ids_outofrange"},
      {"letter", "12a", 0, false, {}, 99, "ids_inputv"},
      {"empty", "", 0, true, {-32768}, 99, nullptr},
      {"camera fails", "5", int32_t(0x80070005u), false, {5}, 99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingMessageSink sink;
    RecordingCamera camera;
    camera.result = c.camera_result;
    MemoryProfileStore profile;
    profile.WriteProfileInt("Settings", "AdOffset", 99);
    CAdOffsetDlg dialog([&] { return &camera; }, profile);
    EXPECT_EQ(dialog.windowTitle(), "A/D Offset");
    Find<QLineEdit>(&dialog, 1039)->setText(c.text);
    EXPECT_EQ(dialog.Apply(), c.applied);
    EXPECT_EQ(camera.set_values, c.sent);
    for (const std::string& name : camera.names) EXPECT_EQ(name, "~adoffset");
    EXPECT_EQ(profile.GetProfileInt("Settings", "AdOffset", 0), c.stored);
    if (c.message_key) {
      ASSERT_EQ(sink.shown.size(), 1u);
      EXPECT_EQ(sink.shown[0].text, xlate_qstring(c.message_key));
    } else if (c.camera_result < 0) {
      ASSERT_EQ(sink.shown.size(), 1u);  // the system error box
      EXPECT_TRUE(sink.shown[0].text.contains("0x80070005"));
    } else {
      EXPECT_TRUE(sink.shown.empty());
    }
  }
}

TEST(MaintenanceDialogs, AdOffsetOpensClampedAndOkNeedsApply) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("Settings", "AdOffset", -900);
  RecordingCamera camera;
  CAdOffsetDlg dialog([&] { return &camera; }, profile);
  EXPECT_EQ(Find<QLineEdit>(&dialog, 1039)->text(), "-255");
  CAdOffsetDlg without([] { return static_cast<CameraCalls*>(nullptr); }, profile);
  without.show();
  without.accept();
  EXPECT_TRUE(without.isVisible());  // nothing applied: the dialog stays
  EXPECT_EQ(without.result(), 0);
}

}  // namespace
}  // namespace kestrix
