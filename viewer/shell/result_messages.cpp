#include "result_messages.h"

#include "xlate_qt.h"

namespace kestrix {

std::optional<OutcomeBox> FocusStackingOutcomeBox(int code, const QString& file) {
  if (code >= 0) return std::nullopt;
  switch (code) {
    case -3: return OutcomeBox{xlate_qstring("ids_memory"), MessageIcon::Warning};
    case -4: return OutcomeBox{xlate_qstring("ids_actioncanceld"), MessageIcon::Warning};
    case -8:
      return OutcomeBox{xlate_qstring("ids_erropenfile") + ": " + file, MessageIcon::Information};
    case -9: return OutcomeBox{xlate_qformat("ids_imagesizenotsame", file), std::nullopt};
    case -10: return OutcomeBox{xlate_qstring("ids_watermarkdlg24bit"), MessageIcon::Information};
    case -11: return OutcomeBox{xlate_qformat("ids_maxedf", kMaxFocusStackImages), std::nullopt};
    default: return OutcomeBox{xlate_qstring("ids_errgeneric"), MessageIcon::Warning};
  }
}

}  // namespace kestrix
