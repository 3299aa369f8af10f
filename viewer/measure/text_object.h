// The text annotation: a free text in a box on the picture, with an optional border
// and filled background, in its own font, colour and horizontal alignment. It
// measures nothing and has no label. The box is the base bounds, not normalised.
// User-interface thread only.
#pragma once

#include <QString>
#include <functional>

#include "log_font.h"
#include "measure_type_dialogs.h"
#include "mobj.h"

class QPlainTextEdit;

namespace kestrix {

// The longest text a record holds (its count includes the terminator).
inline constexpr int kMaxTextUnits = 8191;

class Text final : public Mobj {
 public:
  // As a record makes it; the record fills the rest.
  explicit Text(const MeasurementState& settings);
  // As the text tool makes it at its first click, with the text defaults.
  Text(const MeasurementState& settings, QPoint first);
  ~Text() override;

  void Reset() override { text.clear(); }
  int GetMeasureType() const override { return 9; }
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  void TrackPoint(QPoint image, uint32_t keyFlags) override;
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override;
  // The text dialog: true after OK (changed or not), false after Cancel.
  bool EditInDialog() override;
  bool GetCenter(double out[2]) const override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;

  // The text's box in view pixels, normalised, and the part the text may use; their
  // right and bottom are one past the box, as GDI keeps them.
  QRect ViewBox(const ViewMapping& mapping) const;
  QRect TextArea(const ViewMapping& mapping) const;

  QString text;
  LogFontW font{};
  uint32_t color = 0x0000FF;
  int32_t format = 1;  // 0 left, 1 centre, 2 right
};

// The text dialog (template "IDD_TEXT"): a multi-line edit (1048), OK and Cancel.
class CTextDlg : public MeasureDialog {
  Q_OBJECT
 public:
  explicit CTextDlg(const QString& initial, QWidget* parent = nullptr);
  void accept() override;

  QPlainTextEdit* Edit() const { return edit_; }
  QString text;

  // Runs the dialog for Text::EditInDialog; tests put their own answer here.
  static std::function<int(CTextDlg&)>& Runner();

 protected:
  void InitControls() override;

 private:
  QPlainTextEdit* edit_;
};

}  // namespace kestrix
