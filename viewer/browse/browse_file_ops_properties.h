#pragma once
// The program's own file properties dialog, shown by "&Properties..." when no desktop
// file manager answers on the session bus: the path, the size in bytes, the times
// and the picture's size. Read-only; built in code, texts from the table
// "IDD_BROWSE_PROPERTIES".
#include <QDialog>
#include <QSize>
#include <QString>

#include <optional>

class QLabel;

namespace kestrix {

class CBrowsePropertiesDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPath = 1001, kSize = 1002, kModified = 1003, kCreated = 1004, kPicture = 1005;

  // `picture`: the picture's size when the caller knows it; else read from the file.
  CBrowsePropertiesDlg(const QString& path, std::optional<QSize> picture, QWidget* parent = nullptr);
  // The value shown in the row of `id` (one of the constants above).
  QString Value(int id) const;
};

}  // namespace kestrix
