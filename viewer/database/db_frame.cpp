/*
 * Shows database records one page at a time and turns find, time range, sort and resize input into
 * fresh reads. A changed filter or sort goes through PostRequery, which folds requests into one
 * posted event; customEvent then calls OnRequery, which renews records_ and passes on to GoToPage
 * and FillPage. FillPage replaces the list's rows, page number and cell keys after the read has
 * succeeded. The page size follows from the list's height, so page numbers have a meaning only for
 * the current window size. Closing clears the connection first, and the destructor then keeps the
 * time range and the find history.
 */
#include "db_frame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "db_column_commands_ui.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "toolbar_ex.h"
#include "xlate_qt.h"

namespace {

constexpr char kSection[] = "Db";
constexpr int kHistoryEntries = 10;

// The two bounds of the time range stay from one browser to the next until the program
// ends (never in the profile).
std::optional<std::pair<QDateTime, QDateTime>>& KeptTimeRange() {
  // Empty until a first frame has been destroyed; BuildToolBar then falls back to today from 00:00
  // to 23:59:59.
  static std::optional<std::pair<QDateTime, QDateTime>> kept;
  return kept;
}

// The sample is measured for the box width and never displayed; it carries seconds that the
// display format leaves out, which gives the box some spare room.
struct TimeBoxFormat {
  const char* display;
  const char* sample;
};
// By date-format index (7 and above share the last row).
constexpr TimeBoxFormat kTimeBoxFormats[] = {
    {"yyyy-MM-dd HH:mm", "1234-56-78 12:34:56"}, {"yyyy/MM/dd HH:mm", "1234/56/78 12:34:56"},
    {"yy-MM-dd HH:mm", "34-56-78 12:34:56"},     {"yy/MM/dd HH:mm", "34/56/78 12:34:56"},
    {"MM/dd/yyyy HH:mm", "34-56-78 12:34:56"},   {"MM/dd/yy HH:mm", "34/56/78 12:34:56"},
    {"yyyy.MM.dd HH:mm", "1234.56.78 12:34:56"}, {"yy.MM.dd HH:mm", "34.56.78 12:34:56"}};

// Clamping keeps a setting outside the table usable: -1 gives row 0, and 9 gives row 7.
const TimeBoxFormat& TimeBoxFormatOf(int date_format) {
  return kTimeBoxFormats[std::clamp(date_format, 0, int(std::size(kTimeBoxFormats)) - 1)];
}

constexpr TooltipTextEntry kToolbarTexts[] = {
    {kDbFirstPageCmd, "ids_firp"}, {kDbPrevPageCmd, "ids_prevp"},     {kDbNextPageCmd, "ids_nextp"},
    {kDbLastPageCmd, "ids_lasp"},  {kDbGoToCmd, "ids_goto"},          {kDbGoToBox, "ids_goto"},
    {kDbFindCmd, "ids_find"},      {kDbFindColumnBox, "ids_find"},    {kDbFindTextBox, "ids_find"},
    {kDbTimeRangeCmd, "ids_timer"}, {kDbTimeFromBox, "ids_timer"},    {kDbTimeToBox, "ids_timer"},
    {31653, "ids_options"},        {0, nullptr}};

// Decides which columns the find box offers: a column must be visible, have one of the listed
// kinds and not be named CIMAGE.
bool IsSearchable(const DbColumn& c) {
  static constexpr int16_t kinds[] = {kDbKindInt64, kDbKindInt32, kDbKindText, kDbKindFixed,
                                      kDbKindSmallInt, kDbKindFloat, kDbKindDateTime, kDbKindDate};
  return c.visible && c.name != QLatin1String("CIMAGE") && std::find(std::begin(kinds), std::end(kinds), c.kind) != std::end(kinds);
}

QString Label(const DbColumn& c) { return c.display_name.isEmpty() ? c.name : c.display_name; }

// A refused value's warning; the range text names the kind's bounds (32-bit at most).
QString WarningText(const DbFilterRefusal& refusal) {
  if (refusal.id == QLatin1String("ids_intminmax"))
    return xlate_qformat("ids_intminmax", int(refusal.minimum), int(refusal.maximum));
  return xlate_qstring(refusal.id.toUtf8().constData());
}

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// The order matters. The list and column commands keep the address of services_.source, so
// services_ must hold its final value first. RebuildColumns needs column_commands_ ready, as width
// changes are passed to it, and BuildToolBar ends in UpdateCommands, which measures the list and
// asks record_commands_. The first load is posted, so it runs from the event loop after
// construction.
CDbFrame::CDbFrame(DbFrameServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("CDbFrame"));
  setWindowTitle(xlate_qstring("ids_db"));
  list_ = new CDbListCtrl(&services_.source, this, this);
  list_->sort_changed = [this](const DbSort& sort) { SetSort(sort); };
  column_commands_ = new CDbColumnCommands(this, &services_.source);
  list_->header_menu = [this](int list_column, const QPoint& global) {
    clicked_column_ = list_column;
    column_commands_->ShowHeaderMenu(global);
  };
  list_->width_changed = [this](int list_column, int width) { column_commands_->OnColumnResized(list_column, width); };
  // Takes the address of cell_keys_, so later pages must replace the map's content and not the map
  // object. services_.records is moved from here and must not be used afterwards.
  record_commands_ = new CDbRecordCommands(this, &cell_keys_, std::move(services_.records));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(list_, 1);
  RebuildColumns();
  BuildToolBar();
  layout->addWidget(toolbar_);
  PostRequery(false);
}

// The time boxes and the find box are child widgets, which QWidget's destructor deletes after this
// body, so their values can still be read here.
CDbFrame::~CDbFrame() {
  KeptTimeRange() = std::make_pair(time_from_->dateTime(), time_to_->dateTime());
  if (services_.profile) {
    const QStringList history = FindHistory();
    // Writes all ten slots even for a shorter history: with three entries, Findstr3 to Findstr9
    // become empty, so texts from an earlier session do not return.
    for (int i = 0; i < kHistoryEntries; ++i)
      services_.profile->WriteProfileString(kSection, "Findstr" + std::to_string(i),
                                            i < history.size() ? Utf8(history[i]) : std::string());
  }
  if (services_.tell_main) services_.tell_main(kDbFrameClosedMessage, 0);
}

// Asks the frame's own actions first, then the column commands, then the record commands; an id
// found earlier hides the same id further on.
QAction* CDbFrame::Command(int id) const {
  const auto it = commands_.find(id);
  if (it != commands_.end()) return it->second;
  if (QAction* action = column_commands_->Command(id)) return action;
  return record_commands_ ? record_commands_->Command(id) : nullptr;
}

// Sets the starting values of the boxes before connecting their signals, so that building the
// toolbar starts no search and no reload.
void CDbFrame::BuildToolBar() {
  toolbar_ = new CMFCToolBarEx(QString(), this);
  toolbar_->setObjectName(QStringLiteral("59650"));
  toolbar_->SetOwner(this);
  toolbar_->setMovable(false);
  // Makes an action owned by the frame and files it in commands_ under its id. UpdateCommands
  // relies on the four paging ids being there.
  auto command = [this](int id, const char* key, void (CDbFrame::*slot)()) {
    auto* action = new QAction(xlate_qstring(key), this);
    action->setObjectName(QString::number(id));
    if (slot) connect(action, &QAction::triggered, this, slot);
    commands_[id] = action;
    return action;
  };
  QAction* const buttons[] = {command(kDbFirstPageCmd, "ids_firp", &CDbFrame::OnFirstPage),
                              command(kDbPrevPageCmd, "ids_prevp", &CDbFrame::OnPrevPage),
                              command(kDbNextPageCmd, "ids_nextp", &CDbFrame::OnNextPage),
                              command(kDbLastPageCmd, "ids_lasp", &CDbFrame::OnLastPage), nullptr};
  toolbar_->LoadToolBarWithTexts(buttons, true, kToolbarTexts);

  toolbar_->addAction(command(kDbGoToCmd, "ids_goto", &CDbFrame::OnGoTo));
  page_box_ = new QLineEdit(toolbar_);
  page_box_->setObjectName(QString::number(kDbGoToBox));
  // Lets through digits or an empty text; zero, empty and too large numbers are left to OnGoTo.
  page_box_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), page_box_));
  page_box_->setFixedWidth(ScaleX(64));
  connect(page_box_, &QLineEdit::returnPressed, this, &CDbFrame::OnGoTo);
  toolbar_->addWidget(page_box_);
  toolbar_->addSeparator();

  toolbar_->addAction(command(kDbFindCmd, "ids_find", &CDbFrame::OnFind));
  find_column_ = new QComboBox(toolbar_);
  find_column_->setObjectName(QString::number(kDbFindColumnBox));
  find_column_->setToolTip(xlate_qstring("ids_find"));
  find_column_->setFixedWidth(ScaleX(128));
  RefreshFindColumns();
  const QString chosen = services_.profile ? QString::fromStdString(services_.profile->GetProfileString(kSection, "Findid", ""))
                                           : QString();
  // An item's data is the index into Columns(), which differs from its position in the box once a
  // column is skipped: if columns 0 and 2 are searchable, position 1 holds 2.
  for (int i = 0; i < find_column_->count(); ++i)
    if (Columns()[size_t(find_column_->itemData(i).toInt())].name == chosen) find_column_->setCurrentIndex(i);
  // RefreshFindColumns leaves nothing selected on this first call, so a negative index here means
  // that the stored name matched no searchable column.
  if (find_column_->currentIndex() < 0 && find_column_->count() > 0) find_column_->setCurrentIndex(0);
  if (find_column_->currentIndex() >= 0)
    find_.column = Columns()[size_t(find_column_->currentData().toInt())].name;
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, so selecting an
  // item from code does not search.
  connect(find_column_, &QComboBox::activated, this, &CDbFrame::OnFind);
  toolbar_->addWidget(find_column_);

  find_text_ = new QComboBox(toolbar_);
  find_text_->setObjectName(QString::number(kDbFindTextBox));
  find_text_->setEditable(true);
  // OnFind maintains the history itself, with its own limit and duplicate check, so the box must
  // not insert typed text.
  find_text_->setInsertPolicy(QComboBox::NoInsert);
  find_text_->setToolTip(xlate_qstring("ids_find"));
  find_text_->setFixedWidth(ScaleX(192));
  // Stored newest first: added oldest first, each at the top.
  for (int i = kHistoryEntries - 1; i >= 0 && services_.profile; --i) {
    // MatchFixedString ignores case, so entries that differ only in case take one place in the
    // history.
    const QString entry = QString::fromStdString(services_.profile->GetProfileString(kSection, "Findstr" + std::to_string(i), ""));
    if (!entry.isEmpty() && find_text_->findText(entry, Qt::MatchFixedString) < 0) find_text_->insertItem(0, entry);
  }
  // Inserting into an empty combo box selects the first item; this undoes it, so the frame opens
  // without a search text.
  find_text_->setCurrentIndex(-1);
  find_text_->setEditText(QString());
  connect(find_text_->lineEdit(), &QLineEdit::returnPressed, this, &CDbFrame::OnFind);
  connect(find_text_, &QComboBox::activated, this, &CDbFrame::OnFind);
  toolbar_->addWidget(find_text_);
  toolbar_->addSeparator();

  QAction* range = command(kDbTimeRangeCmd, "ids_timer", &CDbFrame::OnTimeRange);
  range->setText(xlate_qstring("ids_timer") + u':');
  toolbar_->addAction(range);
  const TimeBoxFormat& format = TimeBoxFormatOf(services_.source.format.date_format);
  const QDate today = QDate::currentDate();
  const auto kept = KeptTimeRange();
  const int width = QFontMetrics(QApplication::font()).horizontalAdvance(QLatin1String(format.sample)) +
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ScaleX(2);
  for (const bool upper : {false, true}) {
    auto* box = new QDateTimeEdit(toolbar_);
    box->setObjectName(QString::number(upper ? kDbTimeToBox : kDbTimeFromBox));
    box->setDisplayFormat(QLatin1String(format.display));
    box->setCalendarPopup(true);
    box->setMinimumWidth(width);
    // The kept range wins over today's. The default upper bound has 59 seconds although the box
    // shows minutes, so that it reaches into the day's last minute.
    box->setDateTime(kept ? (upper ? kept->second : kept->first)
                          : QDateTime(today, upper ? QTime(23, 59, 59) : QTime(0, 0)));
    // Connected after the value is set: OnTimeRange reads both boxes, and during the first pass
    // time_to_ is still null.
    connect(box, &QDateTimeEdit::dateTimeChanged, this, &CDbFrame::OnTimeRange);
    (upper ? time_to_ : time_from_) = box;
    toolbar_->addWidget(box);
  }
  if (services_.options) {
    toolbar_->addSeparator();
    toolbar_->addAction(services_.options);
  }
  UpdateCommands();
}

// Rebuilds the list's columns from the visible entries of Columns(); list column i stands for
// Columns()[visible[i]]. The rows are dropped, so the list stays empty until a page is filled
// again. The sort survives if its column is still visible, and is otherwise reset together with
// the header mark.
void CDbFrame::RebuildColumns() {
  const std::vector<int> visible = RenumberVisibleDbColumns(Columns());
  // An open cell editor must end before the cell below it is removed.
  list_->EndEdit(false);
  list_->setRowCount(0);
  // Going through zero columns discards the old header items, so none of them remains at a
  // position that now shows another column.
  list_->setColumnCount(0);
  list_->setColumnCount(int(visible.size()));
  for (size_t i = 0; i < visible.size(); ++i)
    list_->setHorizontalHeaderItem(int(i), new QTableWidgetItem(Label(Columns()[size_t(visible[i])])));
  ApplyColumnWidths();
  int marked = -1;
  for (size_t i = 0; i < visible.size() && !sort_.column.isEmpty(); ++i)
    if (Columns()[size_t(visible[i])].name == sort_.column) marked = int(i);
  if (marked >= 0) {
    list_->SetSortMark(marked, sort_.descending);
  } else {
    sort_ = {};
    list_->ClearSortMark();
  }
}

void CDbFrame::ApplyColumnWidths() {
  const int usable = UsableListWidth();
  const auto widths = DbListColumnWidths(Columns(), list_->columnCount(), usable);
  if (!widths) return;  // no width to share: the list keeps its widths
  // The header stays quiet while computed widths are set, so they are not taken for a user's
  // resizing and passed on to OnColumnResized.
  const QSignalBlocker quiet(list_->horizontalHeader());
  // An entry without a value leaves that column's width as it is.
  for (size_t i = 0; i < widths->size(); ++i)
    if ((*widths)[i]) list_->setColumnWidth(int(i), *(*widths)[i]);
}

int CDbFrame::UsableListWidth() const {
  return list_->viewport()->width() - ScaleX(8) - list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Counts whole rows: a height of 250 with rows of 24 gives 10. Zero means that there is no usable
// height yet; GoToPage then accepts page 0 alone, and FillPage reads a single row.
int64_t CDbFrame::RowsPerPage() const {
  const int row = list_->verticalHeader()->defaultSectionSize();
  const int height = list_->viewport()->height();
  return row > 0 && height > 0 ? height / row : 0;
}

// Remembers the selection by its index into Columns(). If that column is no longer searchable,
// findData gives -1, nothing is selected, and OnFind does nothing until a column is chosen.
void CDbFrame::RefreshFindColumns() {
  const QVariant remembered = find_column_->currentData();
  find_column_->clear();
  for (size_t i = 0; i < Columns().size(); ++i)
    if (IsSearchable(Columns()[i])) find_column_->addItem(Label(Columns()[i]), int(i));
  find_column_->setCurrentIndex(remembered.isValid() ? find_column_->findData(remembered) : -1);
  find_column_->update();
}

DbTimeRange CDbFrame::GetTimeRange() const { return MakeDbTimeRange(time_from_->dateTime(), time_to_->dateTime()); }

void CDbFrame::PostRequery(bool stay) {
  // Requests that are still waiting merge, and one that wants page 0 wins: stay followed by not
  // stay gives false. With nothing waiting, the new request's wish counts alone.
  requery_stays_ = requery_posted_ ? requery_stays_ && stay : stay;
  if (requery_posted_) return;
  requery_posted_ = true;
  QCoreApplication::postEvent(this, new DbFrameMessage(kDbRequeryMessage, stay ? 1 : 0));
}

// Qt delivers event types from QEvent::User (1000) upwards here, and the message numbers serve
// directly as types. Events of these types must be DbFrameMessage objects, because the casts do
// not check.
void CDbFrame::customEvent(QEvent* event) {
  const int message = int(event->type());
  if (message == kDbRequeryMessage) {
    // The frame's own request carries what its changes asked for together; a request
    // posted from outside (the record insert, Refresh) carries its own wparam.
    const bool stay = static_cast<DbFrameMessage*>(event)->wparam == 1 && (!requery_posted_ || requery_stays_);
    // Both flags are reset before OnRequery runs, so a change made during the reload posts a new
    // request and is not merged into the one already being handled.
    requery_posted_ = false;
    requery_stays_ = true;
    OnRequery(stay);
    return;
  }
  if (message == kDbColumnMovedMessage) {
    column_commands_->OnColumnMoved();
    return;
  }
  if (message == kDbCellWarningMessage) {
    const auto* e = static_cast<DbFrameMessage*>(event);
    ShowCellWarning(int16_t(e->wparam), e->lparam == 1);
    return;
  }
  QWidget::customEvent(event);
}

void CDbFrame::ShowCellWarning(int16_t kind, bool out_of_range) {
  ShowMessageBox(this, WarningText(DbCellWarning({kind, out_of_range})), MessageIcon::Warning);
}

// Reads the time boxes, find_ and sort_ when the event arrives and not when it was posted, which
// is why one run covers several changes. After a refusal it still goes on to show a page of what
// records_ then holds.
void CDbFrame::OnRequery(bool stay) {
  if (!services_.source.Connected()) return;
  const DbFilterInput filter{services_.source.dialect, services_.source.format.date_format, GetTimeRange(), find_};
  // OnTimeRange compares with this range to tell whether the boxes differ from what was last
  // queried.
  last_range_ = filter.time;
  if (const std::optional<DbFilterRefusal> refused =
          RequeryDbRecords(*services_.source.connection, filter, Columns(), sort_, records_)) {
    ShowMessageBox(this, WarningText(*refused), MessageIcon::Warning);
  }
  // A stay past the last page (records went away) shows the last one there is.
  const int64_t page = stay ? std::min(page_, std::max<int64_t>(PageCount() - 1, 0)) : 0;
  // GoToPage refreshes the panes and commands itself when it succeeds. When it fails the old rows
  // stay, but the counts may be new, so both are refreshed here.
  if (!GoToPage(page)) {
    ShowPanes();
    UpdateCommands();
  }
}

// Reads the page before touching the list, so a failed read leaves rows, page number and cell keys
// matching each other. It does not check the page's range; callers do that.
bool CDbFrame::FillPage(int64_t page) {
  if (!services_.source.Connected()) return false;
  const int64_t rows = RowsPerPage();
  // At least one row is requested even when the list has no height yet, so the page size is never
  // zero.
  DbRecordPage read = ReadDbRecordPage(*services_.source.connection, services_.source.dialect, Columns(), records_,
                                       page, std::max<int64_t>(rows, 1), services_.source.format);
  if (!read.error.isEmpty()) {
    // The page stays as it was.
    if (services_.source.notices.error) services_.source.notices.error(read.error);
    return false;
  }
  page_ = page;
  // Keeps the measured value, which may be 0, and not the raised one; resizeEvent uses it to see
  // that the page has to be filled again.
  filled_rows_per_page_ = rows;
  page_box_->setText(QString::number(page_ + 1));
  list_->EndEdit(false);
  list_->setRowCount(int(read.rows.size()));
  for (size_t r = 0; r < read.rows.size(); ++r)
    for (size_t c = 0; c < read.rows[r].cells.size() && int(c) < list_->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(read.rows[r].cells[c]);
      // The record's number travels with the item in the first column, so a row can be traced back
      // to its record whatever the cells display.
      if (c == 0) item->setData(Qt::UserRole, qlonglong(read.rows[r].record));
      list_->setItem(int(r), int(c), item);
    }
  // Move assignment keeps the address of cell_keys_, which record_commands_ holds.
  cell_keys_ = std::move(read.cell_keys);
  ShowPanes();
  UpdateCommands();
  return true;
}

// An empty or closed record set counts as success for any page number: the list is cleared and
// page_ returns to 0.
bool CDbFrame::GoToPage(int64_t page) {
  if (!records_.IsOpen() || records_.found <= 0) {
    list_->EndEdit(false);
    list_->setRowCount(0);
    cell_keys_.clear();
    page_ = 0;
    ShowPanes();
    UpdateCommands();
    return true;
  }
  // Page 0 is allowed without a known page size, so the first load works before the list has a
  // height. With 95 records and 10 rows a page, 9 is the last valid page.
  if (page < 0 || (page > 0 && (RowsPerPage() == 0 || page >= PageCount()))) return false;
  return FillPage(page);
}

// Goes straight to FillPage, so page 0 is read again even if it is already shown.
void CDbFrame::OnFirstPage() {
  if (records_.IsOpen() && records_.found > 0) FillPage(0);
}
void CDbFrame::OnPrevPage() {
  if (RowsPerPage() > 0 && page_ > 0) GoToPage(page_ - 1);
}
void CDbFrame::OnNextPage() {
  if (page_ + 1 < PageCount()) GoToPage(page_ + 1);
}
void CDbFrame::OnLastPage() {
  if (PageCount() > 0) GoToPage(PageCount() - 1);
}

// The box counts from 1 and pages from 0: typing 5 opens page 4. toLongLong fails on empty or
// overflowing text, the page already shown is skipped, and GoToPage refuses numbers past the end.
void CDbFrame::OnGoTo() {
  bool ok = false;
  const qlonglong number = page_box_->text().trimmed().toLongLong(&ok);
  if (ok && number >= 1 && number != page_ + 1) GoToPage(number - 1);
}

// Serves the button, the Enter key and both combo boxes. It updates the history, builds the wanted
// search and posts a reload if the result can differ.
void CDbFrame::OnFind() {
  if (find_column_->currentIndex() < 0) return;
  const DbColumn& column = Columns()[size_t(find_column_->currentData().toInt())];
  const QString typed = find_text_->currentText().trimmed();
  // A new text goes to the top, and an eleventh entry pushes out the last. A text already listed
  // keeps its place.
  if (!typed.isEmpty() && find_text_->findText(typed, Qt::MatchFixedString) < 0) {
    find_text_->insertItem(0, typed);
    if (find_text_->count() > kHistoryEntries) find_text_->removeItem(find_text_->count() - 1);
  }
  const int at = typed.isEmpty() ? -1 : find_text_->findText(typed, Qt::MatchFixedString);
  if (at >= 0) find_text_->setCurrentIndex(at);
  find_text_->lineEdit()->selectAll();
  const bool simple = !services_.profile || services_.profile->GetProfileInt(kSection, "Search", 0) == 0;
  const DbFind wanted = MakeDbFind(column.name, typed, column.kind, simple);
  // Repeating the same search ends here, so pressing Enter again does not reload or return to page
  // 0.
  if (wanted.column == find_.column && wanted.text == find_.text && wanted.escaped == find_.escaped) return;
  // Without a text before or after, another column changes no result: the choice is stored and no
  // reload follows. Going from a text to none does reload, to lift the filter.
  const bool reload = !find_.text.isEmpty() || !wanted.text.isEmpty();
  if (services_.profile) services_.profile->WriteProfileString(kSection, "Findid", Utf8(column.name));
  find_.column = wanted.column;
  if (reload) {
    find_ = wanted;
    PostRequery(false);
  }
}

// Takes the focus out of the time boxes before reading them, because an edit box completes typed
// input when it loses focus. isAncestorOf covers the inner line edit, which may be the widget that
// really has the focus.
void CDbFrame::OnTimeRange() {
  if (QWidget* focus = QApplication::focusWidget(); focus && (focus == time_from_ || focus == time_to_ ||
                                                               time_from_->isAncestorOf(focus) || time_to_->isAncestorOf(focus)))
    list_->setFocus();
  const DbTimeRange range = GetTimeRange();
  if (range.lower != last_range_.lower || range.upper != last_range_.upper) PostRequery(false);
}

// Reached through the list's sort_changed; an unchanged sort posts nothing, and a new one starts
// again at page 0.
void CDbFrame::SetSort(const DbSort& sort) {
  if (sort == sort_) return;
  sort_ = sort;
  PostRequery(false);
}

QStringList CDbFrame::FindHistory() const {
  QStringList history;
  for (int i = 0; i < find_text_->count() && i < kHistoryEntries; ++i) history << find_text_->itemText(i);
  return history;
}

QString CDbFrame::CountPaneText() const { return DbCountPaneText(xlate_qstring("ids_total"), records_); }

QString CDbFrame::PagePaneText() const {
  return DbPagePaneText(xlate_qstring("ids_page"), records_, page_, RowsPerPage());
}

void CDbFrame::ShowPanes() {
  if (services_.panes) services_.panes(CountPaneText(), PagePaneText());
}

// Needs the toolbar to be built, since the indexing would otherwise create null actions. Without a
// known page size there is no way forward, though going back may still be enabled.
void CDbFrame::UpdateCommands() {
  const bool open = records_.IsOpen();
  const bool back = open && page_ > 0, forward = RowsPerPage() > 0 && open && page_ + 1 < PageCount();
  commands_[kDbFirstPageCmd]->setEnabled(back);
  commands_[kDbPrevPageCmd]->setEnabled(back);
  commands_[kDbNextPageCmd]->setEnabled(forward);
  commands_[kDbLastPageCmd]->setEnabled(forward);
  if (record_commands_) record_commands_->UpdateCommands();
}

void CDbFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyColumnWidths();
  // More or fewer rows fit: the current page is filled again while it still exists.
  const int64_t rows = RowsPerPage();
  // A change of width alone keeps the row count and reads nothing. A page filled while the list
  // had no height stored 0, so the first real size fills it properly.
  if (rows != 0 && rows != filled_rows_per_page_ && records_.IsOpen() && page_ < PageCount()) FillPage(page_);
}

void CDbFrame::closeEvent(QCloseEvent* event) {
  // Closed with its database (disconnect, reconnect): nothing may reach the connection
  // any more, and the frame goes once the events in flight are done.
  list_->EndEdit(false);
  // The list and column commands point at this same source, so they see the cleared connection
  // too. A reload still waiting in the queue then ends at the Connected() check.
  services_.source.connection = nullptr;
  QWidget::closeEvent(event);
  deleteLater();
}

void CDbFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Made hidden, the list had no width of its own to share until now.
  ApplyColumnWidths();
  // In the shell, this message is posted while the pane texts are set by a direct call, so
  // ShowPanes can run before the main frame has switched its status layout.
  if (services_.tell_main) services_.tell_main(kDbFrameKindMessage, 1);
  ShowPanes();
}

void CDbFrame::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (services_.tell_main) services_.tell_main(kDbFrameKindMessage, 0);
}
