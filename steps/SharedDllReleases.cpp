/*
 * Holds the record in memory as trimmed, upper-cased lines, a 64-bit name followed by "<64BIT>".
 * The constructor reads the file once, Recorded looks a name up in that list, and Record writes
 * the whole list with the new line before changing the list in memory, so after a failed write
 * memory and file still agree.
 */
#include "steps/SharedDllReleases.h"

#include <algorithm>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/FileError.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"

namespace qoz {
namespace {

// The name is trimmed before the tag is added, so it compares equal to a line read back, which was
// trimmed and upper-cased whole.
std::u16string LineOf(const std::u16string& name, bool is64) {
  return UpperCase(Trim(name)) + (is64 ? u"<64BIT>" : u"");
}

}  // namespace

SharedDllReleases::SharedDllReleases(RunContext& run, const std::u16string& definitionFile)
    : run_(run), path_(definitionFile + u".released") {
  if (Trim(definitionFile).empty() || !FileExists(run_, path_)) return;
  const int number = FreeFileNumber(run_);
  try {
    (void)OpenForInput(run_, path_, number);
    for (bool more = true; more;) {
      const LineRead line = ReadLine(run_, number);
      more = line.moreFollows;
      if (!Trim(line.text).empty()) lines_.push_back(UpperCase(Trim(line.text)));
    }
  } catch (const FileError&) {
    // A record that breaks off partway keeps the lines read so far, but Recorded then answers true
    // for every name.
    unreadable_ = true;
  }
  if (number > 0) CloseFile(run_, number);
}

bool SharedDllReleases::Recorded(const std::u16string& name, bool is64) const {
  return unreadable_ || std::find(lines_.begin(), lines_.end(), LineOf(name, is64)) != lines_.end();
}

bool SharedDllReleases::Record(const std::u16string& name, bool is64) {
  std::vector<std::u16string> lines = lines_;
  lines.push_back(LineOf(name, is64));
  if (!WriteLinesInOneStep(run_, path_, lines)) return false;
  lines_ = std::move(lines);
  return true;
}

}  // namespace qoz
