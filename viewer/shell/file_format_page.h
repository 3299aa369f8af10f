// The file-format page of the preferences sheet: the file-format table with a
// browse switch per row, edited on a private copy that Apply hands back; and the
// Options button that opens the selected format's save options.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings_table.h"

class ProfileStore;
class QPushButton;
class QTreeWidget;

namespace kestrix {

// Where the Options button leads; the program's routes open the imaging dialogs and
// the image library's options dialog, tests record the calls.
struct FormatOptionRoutes {
  std::function<void(QWidget* owner)> ser;
  std::function<void(QWidget* owner, bool forceDefaults, int bitDepth)> fits;
  std::function<void(QWidget* owner, bool forceDefaults, int bitDepth)> raw;
  std::function<void(uint32_t format, QWidget* owner, int mode)> generic;
  std::function<bool(uint32_t format)> hasOptions;
  std::function<uint32_t(const std::string& extension)> formatOf;  // 0 when unknown
};

// The routes of the running program; `currentRaw` is the program's raw save options.
FormatOptionRoutes ProgramFormatOptionRoutes(ProfileStore& profile, RawSaveOptions& currentRaw);

// Format id the generic options dialog is opened with ("fit"/"fits" 65 in the
// astronomy edition, "raw" 66 in the standard one, else the library's id).
uint32_t OptionsFormatId(Edition edition, std::string extension, const FormatOptionRoutes& routes);
bool FormatHasOptions(Edition edition, const std::string& extension, const FormatOptionRoutes& routes);
// The check box of a browse cell: the cell less a left margin, box centred.
QRect BrowseCheckRect(const QRect& cell, QSize box, int dpiX);

class CFilefmtPage : public QWidget {
  Q_OBJECT
 public:
  CFilefmtPage(Edition edition, std::vector<FileFormat>& table, FormatOptionRoutes routes,
               QWidget* parent = nullptr);

  // A click at `pos` (list viewport coordinates).
  void OnClick(const QPoint& pos);
  void OnDoubleClick(int row, int column);
  void OnSelectionChanged();
  void OnOptions();
  // Copies the switches back into the table; writes nothing to the profile.
  bool OnApply();

  QTreeWidget* List() const { return list_; }
  QPushButton* OptionsButton() const { return options_; }
  bool Switch(int row) const { return flags_[row] != 0; }
  QSize CheckBoxSize() const;

 signals:
  void Modified();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenOptions(int row);

  Edition edition_;
  std::vector<FileFormat>& table_;
  std::vector<uint32_t> flags_;  // private copy taken at construction
  FormatOptionRoutes routes_;
  QTreeWidget* list_;
  QPushButton* options_;
};

}  // namespace kestrix
