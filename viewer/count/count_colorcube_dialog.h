#pragma once
// The colour-cube method dialog: the user clicks into the picture and every click adds
// a box in RGB space around the clicked colour (half-widths: the three tolerances),
// taking colours in or, in the exclude mode, out of the class. After each change the
// view shows the class alone as the library segments it; Cancel leaves the class list
// as it was and the view shows the last full run again.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "count_method_dialog.h"
#include "count_preset_records.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace kestrix {

// The tolerance a picture starts with when none is stored: 10 for 24 bits, scaled to
// the deep pictures' range (2560 for 48 bits).
int DefaultColorCubeTolerance(int bitCount);
// The cube around `colour` (R, G, B) with half-widths `tolerance`, held within
// [0, maximum] on every channel.
ColorCube CubeAround(const std::array<uint32_t, 3>& colour, const std::array<int32_t, 3>& tolerance, int maximum,
                     bool exclude);

class CCountColorCubeDlg : public CCountMethodDlg {
  Q_OBJECT
 public:
  // A new class: colour and options from "CountOption", no cubes.
  explicit CCountColorCubeDlg(CCountAutoDlg* owner);
  // An existing class of the view's list.
  CCountColorCubeDlg(CCountAutoDlg* owner, int32_t classIndex, const QString& category, uint32_t classColor,
                     const CountOptions& options, const std::vector<ColorCube>& cubes);
  ~CCountColorCubeDlg() override;

  // A click into the picture while picking: a cube around the colour (R, G, B in the
  // picture's range) in the current mode, then the preview.
  void PickColor(const std::array<uint32_t, 3>& colour);
  // The class's parameters: the colour-cube method with the picked cubes.
  SegmParam MakeSegmParam() const;
  // The colour under the cursor, "RGB: r, g, b", or "RGB:" for a negative first value.
  void ShowPixelColor(int c0, int c1, int c2);
  // Shows the tolerances and the category, then the preview.
  void RenderPreview();
  void OnOK();
  void accept() override { OnOK(); }

  int ChannelMax() const { return maximum_; }
  QToolButton* IncludeButton() const { return include_; }
  QToolButton* ExcludeButton() const { return exclude_; }
  QComboBox* SampleBox() const { return sample_; }
  QLabel* Readout() const { return readout_; }
  const NumberField& Tolerance(int channel) const { return fields_[size_t(channel)]; }

  std::array<int32_t, 3> tolerance{};
  std::vector<ColorCube> cubes;
  bool ready = false;
  std::vector<CountColorCubeSave> presets;

 protected:
  void OnInitDialog() override;
  void OnDestroyWindow() override;
  void ReportClosed(CCountAutoDlg& owner) override;
  void OnCategoryChanged() override;
  void OnOptionsTaken() override;
  void SaveAsPreset() override;
  void ManagePresets() override;
  void LoadPreset(size_t index) override;

 private:
  void Build();
  void RenderCubes();
  void OnToleranceEdited(int channel);
  void SetMode(bool exclude);

  int maximum_ = 255;
  QToolButton* include_ = nullptr;
  QToolButton* exclude_ = nullptr;
  QComboBox* sample_ = nullptr;
  QLabel* readout_ = nullptr;
  std::array<NumberField, 3> fields_;
};

}  // namespace kestrix
