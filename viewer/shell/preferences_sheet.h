// The preferences sheet: page titles in a list on the left, the pages in a stack on
// the right, OK, Cancel, Apply and Help below. Pages of other parts of the program
// plug in through a registry by their identity; a page nobody registered shows its
// title only, in its place.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <span>
#include <vector>

#include "settings_table.h"

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kestrix {

enum class PrefsPage {
  QuickSave, QuickRecord, Record, Autoastro, BatchRecord, Filefmt, Report,
  Grid, Target, MarkerTxt, Capture, Metadata, Misc,
};

struct PrefsPageInfo {
  PrefsPage page;
  int templateId;
  const char* titleKey;
  bool widensNavigation;  // its title counts for the navigation width
};

const PrefsPageInfo& PrefsPageInfoOf(PrefsPage page);
// The pages of an edition in sheet order.
std::span<const PrefsPage> PreferencesPageOrder(Edition edition);
// Position of a page in the edition's sheet (the callers' initial pages); -1 if absent.
int PreferencesPageIndex(Edition edition, PrefsPage page);

// Navigation list width for the widest counted title: never below 64 + the margins.
int NavigationWidth(int widestTitle, int dpiY);
// How much the list (and the sheet) must grow so every title row fits without
// scrolling; 0 when the list is tall enough.
int NavigationGrowth(int listClientHeight, int pageCount, int textHeight);

// A page as the sheet hosts it. `apply` answers false to keep the sheet open; a
// page widget with a Modified() signal enables Apply through it.
struct HostedPage {
  HostedPage() = default;
  HostedPage(QWidget* widget, std::function<bool()> apply, std::function<bool()> leave = {})
      : widget(widget), apply(std::move(apply)), leave(std::move(leave)) {}
  QWidget* widget = nullptr;
  std::function<bool()> apply;
  // Leaving the page for another one; false keeps it shown.
  std::function<bool()> leave;
};
using PageFactory = std::function<HostedPage(QWidget* parent)>;
using PageRegistry = std::map<PrefsPage, PageFactory>;

class CPreferencesSheet : public QDialog {
  Q_OBJECT
 public:
  CPreferencesSheet(QWidget* parent, Edition edition, const PageRegistry& registry, int initialPage);

  int PageCount() const;
  int ActivePage() const;
  QWidget* Page(int index) const;
  QString PageTitle(int index) const;
  QListWidget* Navigation() const { return navigation_; }
  QPushButton* ApplyButton() const { return apply_; }

  // Applies every page in order; false (and the page shown) when one refuses.
  bool ApplyAll();

 public slots:
  void SetModified();

 protected:
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;

 private:
  void GrowNavigationToFit();
  void FitLargestPage();
  // The size that shows the largest page whole: its size hint, widened for the items
  // of its lists and trees.
  QSize LargestPageFit() const;

  Edition edition_;
  QListWidget* navigation_;
  QStackedWidget* stack_;
  QPushButton* apply_;
  std::vector<HostedPage> pages_;
  bool grown_ = false;
  bool fit_pages_ = false;  // the sheet chose its own size: it grows to the largest page
};

}  // namespace kestrix
