#pragma once
// The save-as dialog: Qt's file dialog with an "Option" button (1010) below its
// Cancel. The chosen file type decides the format: FITS (65) in the astronomy
// edition, raw (66) in the standard one, else the Rastio format of the type's first
// extension. After IDOK the caller reads the path, the format, its options, the TFT
// compression, the FITS values and the raw layout.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/edition.h"
#include "imaging/fits_files.h"
#include "rastio/image_info.h"

class EmbeddedFileDialog;
class ProfileStore;
class QPushButton;

inline constexpr uint32_t kSaveFormatFits = 65;
inline constexpr uint32_t kSaveFormatRaw = 66;

// One file type of the dialog: its display name and its patterns ("*.jpg;*.jpeg").
struct FileFilter {
  QString name;
  QString patterns;
};

// The raw-file layout record of the raw reader, carried through unchanged.
using RawFileLayout = std::array<uint8_t, 20>;

// The option dialogs of the viewer's own formats, supplied by their owner. Each
// answers true when the user confirmed, having updated its argument.
struct SaveFormatDialogs {
  std::function<bool(QWidget* owner, int bitsPerSample, kestrix::FitsSaveOptions& options)> fits;
  std::function<bool(QWidget* owner, RawFileLayout& layout)> raw;
  RawFileLayout currentRawLayout{};
};

class CSaveDlg : public QDialog {
  Q_OBJECT
 public:
  CSaveDlg(kestrix::Edition edition, ProfileStore& profile, int bitsPerSample, const QString& initialName,
           SaveFormatDialogs formatDialogs = {}, QWidget* parent = nullptr);

  void SetFilters(std::vector<FileFilter> filters);
  void SetDirectory(const QString& folder);
  // Keeps the pattern text of every filter, in order, and hands the filters to the
  // file dialog.
  void ParseFilterPatterns();
  // Selects the first filter (numbered from 1) holding `extension`; a filter without
  // patterns matches anything. False for an empty extension or no match.
  bool SelectFilterForExtension(const QString& extension);
  // Chooses the filter before the dialog opens: by the initial name's extension, else
  // by `defaultExtension`, else by the save format of the preferences.
  void UpdateDefaultName(const QString& defaultExtension);
  // The format of the selected filter; 0 when its extension is unknown.
  uint32_t GetSelectedFormat() const;
  // The format of filter `filter` (from 1) by its first extension; 0 for none.
  uint32_t FormatOfFilter(int filter) const;

  // Lays out and translates; exec runs it.
  void OnInitDone();
  void OnTypeChange();
  void OnOption();
  // False keeps the dialog open (an existing file the user would not replace).
  bool OnFileNameOK(const QString& path);

  int exec() override;

  // OFN_OVERWRITEPROMPT: the caller has the question asked elsewhere.
  bool overwritePrompt = false;

  int SelectedFilter() const { return selected_; }
  const QStringList& FilterPatterns() const { return patterns_; }
  QString Path() const { return path_; }
  uint32_t Format() const { return format_; }
  const ImageInfo& Options() const { return options_; }
  int TftCompress() const { return tftCompress_; }
  int TftCompressRatio() const { return tftRatio_; }
  const kestrix::FitsSaveOptions& FitsOptions() const { return fits_; }
  const RawFileLayout& RawLayout() const { return rawLayout_; }
  QString DefaultExtension() const;

  EmbeddedFileDialog* FileDialog() const { return files_; }
  QPushButton* OptionButton() const { return option_; }
  // The text of the file-name field.
  QString FileNameText() const;
  void SetFileNameText(const QString& text);

 private:
  QString FirstExtension(int filter) const;
  void ApplySelectedFilter();
  // Selects the type whose patterns hold the extension of the accepted name, if any.
  void FollowNameExtension(const QString& path);

  kestrix::Edition edition_;
  ProfileStore& profile_;
  int bitsPerSample_;
  QString initialName_;
  SaveFormatDialogs formatDialogs_;
  std::vector<FileFilter> filters_;
  QStringList patterns_;
  int selected_ = 1;
  uint32_t format_ = 0;
  ImageInfo options_{};
  int tftCompress_ = 1;
  int tftRatio_ = 100;
  kestrix::FitsSaveOptions fits_{0, 1};
  RawFileLayout rawLayout_{};
  QString path_;
  EmbeddedFileDialog* files_;
  QPushButton* option_;
  bool initialised_ = false;
};
