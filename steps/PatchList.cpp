#include "steps/PatchList.h"

#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"

namespace qoz {
namespace {

// Stands in for the name of a line just taken out for this patch, so that the test of the
// included patches that follows cannot match it; no patch has this name.
constexpr char16_t kRemovedPatchMarker[] = u"3748D3174983183F1747";

std::vector<std::u16string> IncludedPatches(const std::u16string& patchesIncluded) {
  std::vector<std::u16string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = patchesIncluded.find(u',', start);
    names.push_back(UpperCase(Trim(patchesIncluded.substr(start, comma - start))));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
  return names;
}

// Releases what a failed rewrite left: the numbers it opened and the new list.
void Abandon(RunContext& run, int input, int output, const std::u16string& temporary) {
  if (input > 0) CloseFile(run, input);
  if (output > 0) CloseFile(run, output);
  (void)SetAttributes(run, temporary, 0);
  (void)UniRemoveFile(run, temporary);
}

}  // namespace

bool IsPatchRelatedRun(const UninstallDefinition& definition) {
  return EqualsIgnoringCase(Trim(definition.ProgramType), u"Patch") ||
         !definition.PatchesIncluded.empty();
}

void RewritePatchList(RunContext& run) {
  const UninstallDefinition& definition = run.definition;
  if (!IsPatchRelatedRun(definition)) return;
  const std::u16string list = run.question.ActualCurDir + u"\\qozpatch.dat";
  const std::u16string temporary = list + u".tmp";
  if (!FileExists(run, list)) return;

  const bool removingPatch = EqualsIgnoringCase(Trim(definition.ProgramType), u"Patch");
  const std::u16string ownName = UpperCase(Trim(definition.ProgramName));
  const std::u16string ownVersion = UpperCase(Trim(definition.ProgramVersionText));
  const std::vector<std::u16string> included = definition.PatchesIncluded.empty()
                                                   ? std::vector<std::u16string>()
                                                   : IncludedPatches(definition.PatchesIncluded);
  int input = 0;
  int output = 0;
  std::size_t kept = 0;
  bool flushed = false;
  try {
    input = FreeFileNumber(run);
    const InputOpened opened = OpenForInput(run, list, input);
    output = FreeFileNumber(run);
    OpenForOutput(run, temporary, output, static_cast<std::int32_t>(opened.encoding), true);
    // A line without the separator is judged by the name and version of the nearest line
    // before it that had one.
    std::u16string name;
    std::u16string version;
    for (bool more = true; more;) {
      const LineRead line = ReadLine(run, input);
      more = line.moreFollows;
      const std::size_t separator = line.text.find(kPatchLineSeparator);
      if (separator != std::u16string::npos) {
        name = UpperCase(Trim(line.text.substr(0, separator)));
        version = UpperCase(Trim(line.text.substr(separator + 3)));
      }
      std::u16string compared = name;
      bool dropped = false;
      if (removingPatch && name == ownName && version == ownVersion) {
        dropped = true;
        compared = kRemovedPatchMarker;
      }
      for (const std::u16string& patch : included)
        if (patch == compared) dropped = true;
      if (dropped) continue;
      WriteText(run, output, line.text);
      ++kept;
    }
    flushed = FlushFile(run, output);
    CloseFile(run, input);
    CloseFile(run, output);
  } catch (const FileError&) {
    Abandon(run, input, output, temporary);
    return;
  }
  run.port.ui.PumpWaitingMessages();

  if (kept == 0) {
    for (const std::u16string& path : {temporary, list}) {
      (void)SetAttributes(run, path, 0);
      try {
        (void)Kill(run, path);
      } catch (const FileError&) {
        // Skipped: the next file is still deleted.
      }
    }
    return;
  }
  // A new list that may not be on the disk whole does not replace the old one.
  if (!flushed) {
    Abandon(run, 0, 0, temporary);
    return;
  }
  (void)SetAttributes(run, list, 0);
  (void)SetAttributes(run, temporary, 0);
  run.port.ui.PumpWaitingMessages();
  if (!ReplaceFileInOneStep(run, temporary, list)) Abandon(run, 0, 0, temporary);
}

}  // namespace qoz
