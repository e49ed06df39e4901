#include "uninstall/UninstQuestion.h"

#include "ui/LoadLanguage.h"

namespace qoz {
namespace {

// The dialog's size in pixels at 96 dots per inch.
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 200;

}  // namespace

void LoadUninstQuestion(RunContext& run) {
  WindowHandle& window = run.question.window;
  IdentifyWindows(run.port.system, run.windows);
  // A language before anything can go wrong, so that early errors are shown in it.
  LoadLanguage(run, u"");
  if (window == 0) {
    port::WindowSpec shape;
    shape.width = kDialogWidth;
    shape.height = kDialogHeight;
    const auto created = run.port.ui.CreateFormWindow(shape);
    if (created.ok()) window = created.value;
  }
}

}  // namespace qoz
