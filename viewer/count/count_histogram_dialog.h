#pragma once
// The histogram method dialog: a class is a lower and an upper bound on each of three
// channels, red, green and blue or hue, saturation and value. The picture's histogram
// of the chosen channel is shown with two draggable markers for the bounds, beside two
// number edits for the same bounds; every change shows the class alone in the view.
//
// Dialog channels: 0 blue or hue, 1 green or saturation, 2 red or value. The library
// delivers its channels R, G, B (or V, S, H) in that order, so its channel 0 is dialog
// channel 2: the graph's red block, the first upper value, and rmin/rmax of the class.

#include <QEvent>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "count_method_dialog.h"
#include "count_preset_records.h"
#include "histogram_graph.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kestrix {

inline constexpr QEvent::Type EventLowerBoundReturn = QEvent::Type(1139);
inline constexpr QEvent::Type EventUpperBoundReturn = QEvent::Type(1140);

class CCountHistogramDlg : public CCountMethodDlg, public IHistogramGraph {
  Q_OBJECT
 public:
  // A new class of the RGB (`rgb`) or HSV form: colour and options from "CountOption",
  // the upper bounds from the picture's highest levels.
  CCountHistogramDlg(CCountAutoDlg* owner, bool rgb);
  // An existing class: its bounds in dialog channel order (bmin, gmin, rmin) and
  // (bmax, gmax, rmax).
  CCountHistogramDlg(CCountAutoDlg* owner, bool rgb, int32_t classIndex, const std::array<uint16_t, 3>& low,
                     const std::array<uint16_t, 3>& high, const QString& category, uint32_t classColor,
                     const CountOptions& options);
  ~CCountHistogramDlg() override;

  void GetLevelRange(uint16_t low[4], uint16_t high[4]) override;
  void SetLevelRange(const uint16_t low[4], const uint16_t high[4]) override;

  // The class's parameters: method 0 (RGB) or 1 (HSV), each pair in order.
  SegmParam BuildSegmParam() const;
  // The sampled value under the cursor in the dialog's form; a negative first value
  // clears it.
  void ShowPixelValue(int c0, int c1, int c2);
  // A typed or stepped bound of the selected channel (`upper` for the upper edit).
  void ApplyBoundEdit(bool upper);
  // Shows the selected channel's bounds in the edits, then the preview.
  void RenderPreview();
  void OnOK();
  void accept() override { OnOK(); }

  int Channel() const;
  CHistogramGraph* Graph() const { return graph_; }
  QComboBox* ChannelBox() const { return channelBox_; }
  QComboBox* ScaleBox() const { return scaleBox_; }
  QCheckBox* ShowAllBox() const { return showAllBox_; }
  QLabel* Readout() const { return readout_; }
  const NumberField& LowerField() const { return lower_; }
  const NumberField& UpperField() const { return upper_; }

  const bool rgbMode;
  const int32_t maxValue;
  std::array<uint16_t, 3> low{};
  std::array<uint16_t, 3> high{};
  std::vector<CountHistogramSave> presets;

 protected:
  bool event(QEvent* event) override;
  void OnInitDialog() override;
  void ReportClosed(CCountAutoDlg& owner) override;
  void OnCategoryChanged() override;
  void OnOptionsTaken() override;
  void SaveAsPreset() override;
  void ManagePresets() override;
  void LoadPreset(size_t index) override;

 private:
  void Build();
  void BoundsChanged();
  const char* ChannelKey() const { return rgbMode ? "RgbChannel" : "HsvChannel"; }

  CHistogramGraph* graph_ = nullptr;
  NumberField lower_, upper_;
  QComboBox* channelBox_ = nullptr;
  QComboBox* scaleBox_ = nullptr;
  QCheckBox* showAllBox_ = nullptr;
  QLabel* readout_ = nullptr;
};

}  // namespace kestrix
