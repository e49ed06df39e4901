#include "ui/TranslationDump.h"

#include "files/TextFiles.h"
#include "ui/TranslationResource.h"

namespace qoz {

void WriteTranslationDump(RunContext& run) {
  const auto text = LoadTranslationText(run.port);
  if (!text) return;
  std::u16string path = run.port.system.GetCurrentDirectoryW();
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += kTranslationDumpName;

  const int number = FreeFileNumber(run);
  if (number == 0) return;
  try {
    OpenForOutput(run, path, number, static_cast<std::int32_t>(kEncodingUtf16Le), true);
    WriteText(run, number, *text);
  } catch (const FileError&) {
    // A folder that cannot be written (read-only media, no rights) must not end the start.
  }
  CloseFile(run, number);
}

}  // namespace qoz
