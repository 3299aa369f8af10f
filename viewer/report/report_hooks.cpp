/*
 * Binds the report engine to the program's state. InstallReportHooks stores callbacks that collect
 * the sheets and build the services anew for each report, so a report sees the units, layout and
 * locale of its own moment. The callbacks hold `state` by reference, so it must outlive the hooks.
 */
#include "report/report_hooks.h"

#include "app.h"
#include "layer_container.h"
#include "report/report_folder.h"
#include "report/report_page.h"
#include "view/hand_on.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {

ReportServices ProgramReportServices(AppState& state, const QString& program_dir) {
  ReportServices s;
  s.place = state.user_files;
  s.shipped = ShippedTemplateFolder(program_dir);
  s.profile = state.profile;
  s.makeTempFolder = [] { return MakeTempFolderPath(TheViewServices()); };
  // Units and layout are handed over as pointers into `state`, not as copies.
  s.units = &state.measure.units;
  s.layout = &state.measure.layout;
  s.locale = QLocale();
  s.owner = state.main_frame.get();
  return s;
}

std::vector<ReportSheet> CollectReportSheets(AppState& state, const std::vector<CScopeView*>& views) {
  std::vector<ReportSheet> sheets;
  for (CScopeView* view : views) {
    // The sheet is added before the container is looked up: a view without one leaves an empty
    // sheet, and sheet i still belongs to view i.
    ReportSheet& sheet = sheets.emplace_back();
    if (CLayerContainer* container = state.measure_views ? state.measure_views->Of(view) : nullptr)
      CollectSheet(*container, sheet);
  }
  return sheets;
}

void InstallReportHooks(AppState& state, ViewServices& hooks, const QString& program_dir) {
  auto report = [&state, program_dir](const std::vector<CScopeView*>& views, std::vector<Dib>& pictures,
                                      const QString& templateName) {
    GenerateReport(ProgramReportServices(state, program_dir), pictures, CollectReportSheets(state, views),
                   templateName);
  };
  hooks.handOn.generateViewsReport = report;
  hooks.handOn.generateReport = [report](CScopeView* view, std::vector<Dib>& pictures, const QString& templateName) {
    report({view}, pictures, templateName);
  };
  // The page copies its folders once, here.
  ReportPageServices page;
  page.place = state.user_files;
  page.shipped = ShippedTemplateFolder(program_dir);
  page.profile = state.profile;
  AddReportPage(state.more_pages, std::move(page));
}

}  // namespace kestrix
