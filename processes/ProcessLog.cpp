/*
 * Keeps one file number in number_ while the log is on; Open replaces any open log, and a
 * FileError from opening or writing closes the file and turns the log off, so later Line calls do
 * nothing.
 */
#include "processes/ProcessLog.h"

#include "base/SwitchText.h"
#include "base/Text.h"
#include "files/TextEncoding.h"
#include "files/TextFiles.h"

namespace qoz {

bool ProcessLogWanted(const RunContext& run) {
  return Contains(SwitchTestText(run.CommandArguments), u"/LOG") ||
         Contains(UpperCase(run.definition.UninstallDiagFlags), u"PROCLOG");
}

void ProcessLog::Open() {
  Close();
  const int number = FreeFileNumber(run_);
  // No free file number leaves the log off.
  if (number == 0) return;
  try {
    OpenForOutput(run_, run_.folders.TempFolder + kProcessLogName, number,
                  static_cast<std::int32_t>(kEncodingUtf16Le), true);
    number_ = number;
  } catch (const FileError&) {
    CloseFile(run_, number);
  }
}

void ProcessLog::Line(const std::u16string& text) {
  if (number_ == 0) return;
  try {
    WriteText(run_, number_, text);
  } catch (const FileError&) {
    Close();
  }
}

void ProcessLog::Close() {
  if (number_ == 0) return;
  CloseFile(run_, number_);
  number_ = 0;
}

}  // namespace qoz
