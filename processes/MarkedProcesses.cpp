#include "processes/MarkedProcesses.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/Text.h"
#include "core/Privileges.h"
#include "core/ScopedHandles.h"
#include "processes/ProcessListing.h"

namespace qoz {

namespace {

constexpr char kDebugPrivilege[] = "SeDebugPrivilege";

// The installer platform's own setup and updater programs, upper-cased.
constexpr std::array<std::u16string_view, 6> kSetupNames = {
    u"SETUP.EXE",  u"INSTALLHOST.EXE",  u"QBOOT1.EXE",
    u"QBOOT2.EXE", u"REFRESHAGENT.EXE", u"WEBREFRESHAGENT.EXE"};

std::u16string_view FileNameOf(std::u16string_view path) {
  const auto separator = path.rfind(u'\\');
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

bool IsFileNameOnly(std::u16string_view image) {
  return image.find(u'\\') == std::u16string_view::npos;
}

// Whether two images name the same program: equal ignoring case, or, when either holds only a
// file name, equal file names.
bool SameImage(std::u16string_view a, std::u16string_view b) {
  if (IsFileNameOnly(a) || IsFileNameOnly(b))
    return EqualsIgnoringCase(FileNameOf(a), FileNameOf(b));
  return EqualsIgnoringCase(a, b);
}

// 64-bit Windows XP and Server 2003, where a 32-bit program lists 64-bit processes by file
// name only.
bool MatchesSetupNames(const WindowsVersion& windows) {
  return windows.MajorVersion == 5 && windows.MinorVersion > 0 && windows.Is64BitWindows;
}

bool IsSetupName(const std::u16string& upperName) {
  return std::find(kSetupNames.begin(), kSetupNames.end(), upperName) != kSetupNames.end();
}

bool Mark(ProcessListState& state, std::uint32_t processId, const std::u16string& image) {
  if (state.MarkedProcesses.size() >= kMaxMarkedProcesses) return false;
  if (std::find(state.MarkedProcesses.begin(), state.MarkedProcesses.end(), processId) !=
      state.MarkedProcesses.end())
    return false;
  state.MarkedProcesses.push_back(processId);
  state.MarkedImages[processId] = image;
  return true;
}

const ProcessListEntry* FindListed(const ProcessListState& state, std::uint32_t processId) {
  for (const ProcessListEntry& entry : state.ProcessList)
    if (ListedProcessId(entry) == processId) return &entry;
  return nullptr;
}

// Opens the process for termination and ends it; whether that succeeded. From Vista on the
// handle also reads the image, so that a process that took the ID after the fresh list was
// taken is still recognised and left alone (then nothing is tried and the result is true).
bool Terminate(RunContext& run, std::uint32_t processId, const std::u16string& markedImage) {
  Port& port = run.port;
  ScopedHandle process(port.system, 0);
  if (run.windows.IsVistaOrLater()) {
    const auto opened = port.processes.OpenProcess(
        port::kProcessTerminate | port::kProcessQueryLimitedInformation, processId);
    if (opened.ok()) {
      process.reset(opened.value);
      const auto image = port.processes.QueryFullProcessImageNameW(process.get());
      if (image.ok() && !SameImage(CutAtNul(image.value), markedImage)) return true;
    }
  }
  if (!process) {
    const auto opened = port.processes.OpenProcess(port::kProcessTerminate, processId);
    if (!opened.ok()) return false;
    process.reset(opened.value);
  }
  return port.processes.TerminateProcess(process.get(), 0).ok();
}

}  // namespace

bool MarkProcessesUsing(RunContext& run, const std::u16string& path) {
  ProcessListState& state = run.processes;
  if (state.ProcessList.empty()) return false;
  const bool bySetupName = MatchesSetupNames(run.windows);
  const std::u16string_view fileName = FileNameOf(path);
  bool marked = false;
  for (const ProcessListEntry& entry : state.ProcessList) {
    bool matches = EqualsIgnoringCase(entry.image, path);
    if (!matches && bySetupName) {
      const std::u16string image = Trim(entry.image);
      matches = EqualsIgnoringCase(fileName, image) && IsSetupName(UpperCase(image));
    }
    if (!matches) continue;
    const auto processId = ListedProcessId(entry);
    if (processId && Mark(state, *processId, entry.image)) marked = true;
  }
  return marked;
}

bool TerminateMarkedProcesses(RunContext& run, bool keepPrivilege) {
  ProcessListState& state = run.processes;
  if (state.MarkedProcesses.empty()) return false;
  std::vector<std::uint32_t> marked = std::move(state.MarkedProcesses);
  std::map<std::uint32_t, std::u16string> images = std::move(state.MarkedImages);
  (void)TakeProcessList(run, false);
  state.MarkedProcesses = std::move(marked);
  state.MarkedImages = std::move(images);

  if (!keepPrivilege) (void)SetPrivilege(run, true, kDebugPrivilege);
  const std::uint32_t ownId = run.port.processes.GetCurrentProcessId();
  bool allEnded = true;
  for (const std::uint32_t processId : state.MarkedProcesses) {
    const ProcessListEntry* listed = FindListed(state, processId);
    if (listed == nullptr) continue;  // it ended before
    const std::u16string& markedImage = state.MarkedImages[processId];
    // The ID now belongs to another program: not ours to end, and no failure.
    if (!SameImage(listed->image, markedImage)) continue;
    // Ending the uninstaller itself would cut the uninstall short; the copying run that
    // started this copy waits for it and reports its outcome.
    if (processId == ownId || processId == state.SparedProcessId) continue;
    if (!Terminate(run, processId, markedImage)) allEnded = false;
  }
  if (!keepPrivilege) (void)SetPrivilege(run, false, kDebugPrivilege);
  return allEnded;
}

}  // namespace qoz
