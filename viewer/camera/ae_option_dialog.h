// The automatic-exposure options of an Ostrel camera: the policy (what the
// automatic exposure may change), the peak mode of the brightness measure, the
// most exposure time and gain it may use and its threshold. OK writes them to the
// camera (and the peak percentage to the profile); a refused entry keeps the
// dialog open and writes nothing.
#pragma once

#include <QDialog>

#include <cstdint>

class ProfileStore;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

inline constexpr uint32_t kOptionAePolicy = 16;
inline constexpr uint32_t kOptionAeThreshold = 41;
inline constexpr uint32_t kOptionAePeakPercent = 74;

class CAeOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // `full`: every option is offered (else the policy and the gain are fixed).
  // `defAeGain`: the library's default maximum gain (0: 500).
  CAeOptionDlg(CameraCalls& camera, bool full, uint16_t defAeGain, ProfileStore* profile, QWidget* parent = nullptr);
  void accept() override;
  // Button 1092.
  void Defaults();

 private:
  CameraCalls& camera_;
  bool full_;
  uint16_t defAeGain_;
  ProfileStore* profile_;
};

}  // namespace kestrix::camera
