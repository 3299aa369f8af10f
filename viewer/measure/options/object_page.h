// The object page of the measurement options sheet: in one property grid, the look of
// new measurement objects of every type (pen, fill, arrows, label items, name prefix
// and a few switches), one group per type and one per user measurement type. The rows
// are the edit buffer: Apply stores them, Defaults fills them with the page's own
// defaults without storing anything.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <span>

#include "measurement_module.h"

class PropertyGridCtrl;
class PropertyGridProperty;
class QPushButton;

namespace kestrix {

// What a row of a group edits and how.
enum class ObjectRowKind : uint8_t {
  kNone,
  kInteger,
  kSwitch,
  kColour,
  kStyle,
  kArrow,
  kChoice,
  kFont,
  // The common runs: pen width; pen colour; pen style; fill switch and fill colour;
  // the second line's switch, width, colour and style.
  kPenWidth,
  kPenColour,
  kPenStyle,
  kFill,
  kSecondLine,
};

// A colour row whose automatic colour is its group's colour.
inline constexpr uint32_t kGroupColour = 0xFFFFFFFFu;

struct ObjectRowSpec {
  ObjectRowKind kind = ObjectRowKind::kNone;
  const char* caption = nullptr;  // text key, or a format of `caption_arg`
  const char* caption_arg = nullptr;
  uint32_t TypeDefaults::*field = nullptr;
  int low = 0;   // integer and choice range; the arrow kind for arrows
  int high = 0;
  bool unsigned_range = false;  // a negative value counts as above the range
  uint32_t automatic = 0;       // colour rows
  uint32_t page_default = 0;
  std::array<const char*, 4> options{};  // choice rows: keys, or formats of `option_arg`
  const char* option_arg = nullptr;
};

struct ObjectGroupSpec {
  const char* caption;                // text key, or a format of the two arguments
  const char* caption_arg1 = nullptr;
  const char* caption_arg2 = nullptr;
  TypeKey key;
  int label_kind = -1;  // -1: no label row
  const char* group_name = nullptr;
  bool label_position = false;
  uint32_t colour = 0;
  int prefix_slot = 0;  // 0: no name-prefix row
  uint64_t default_flags = 0;
  std::array<ObjectRowSpec, 10> rows{};
};

// The measurement type groups, in grid order.
std::span<const ObjectGroupSpec> ObjectPageGroups();

// The page's caption: "ids_cobject", or "ids_object" where that text is longer than
// both unit page captions.
QString ObjectPageCaption();

class CPropPage : public QWidget {
  Q_OBJECT
 public:
  CPropPage(MeasurementState& state, QWidget* parent = nullptr);

  // Every group again from the stored values, all collapsed.
  void BuildGrid();
  // False when a name prefix was refused (the groups before it stay stored).
  bool OnApply();
  void OnDefaults();

  PropertyGridCtrl* Grid() const { return grid_; }
  QPushButton* DefaultsButton() const { return defaults_; }

 signals:
  void Modified();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTypeGroup(const ObjectGroupSpec& spec);
  void ApplyRows(const ObjectGroupSpec& spec, const PropertyGridProperty& group);
  void ResetRows(const ObjectGroupSpec& spec, PropertyGridProperty& group);

  MeasurementState& state_;
  PropertyGridCtrl* grid_;
  QPushButton* defaults_;
};

}  // namespace kestrix
