/*
 * Fills run.processes.ProcessList either by EnumProcesses with each process's first module file
 * name or by a Toolhelp snapshot with file names or full image paths, as TakeProcessList chooses
 * by Windows version and bitness. Each entry keeps its ID as decimal text for ListedProcessId to
 * parse back. Listing stops at kMaxListedProcesses entries. Processes that cannot be opened or
 * read are left out, except that a pre-Vista full-path snapshot falls back to the snapshot's file
 * name.
 */
#include "processes/ProcessListing.h"

#include <limits>

#include "base/Text.h"
#include "core/Privileges.h"
#include "core/ScopedHandles.h"

namespace qoz {

namespace {

constexpr char kDebugPrivilege[] = "SeDebugPrivilege";
// EnumProcesses' buffer starts at 16 bytes and doubles while it comes back full; the ceiling
// only stops a misbehaving call from growing it forever.
constexpr std::uint32_t kFirstEnumBytes = 16;
constexpr std::uint32_t kLastEnumBytes = 1u << 24;

bool IsFull(const ProcessListState& state) {
  return state.ProcessList.size() >= kMaxListedProcesses;
}

void List(ProcessListState& state, std::u16string image, std::uint32_t processId) {
  state.ProcessList.push_back({std::move(image), FromUtf8(std::to_string(processId))});
}

bool IsBlank(const std::u16string& text) { return Trim(text).empty(); }

// The image path of a process through QueryFullProcessImageNameW (Vista on): opened for
// reading, or else for limited queries; empty when it cannot be read.
std::u16string ImagePathOf(Port& port, std::uint32_t processId) {
  // QueryFullProcessImageNameW needs only limited query access, so a process that refuses the
  // fuller rights can still be named through the second attempt.
  auto process =
      port.processes.OpenProcess(port::kProcessQueryInformation | port::kProcessVmRead, processId);
  if (!process.ok())
    process = port.processes.OpenProcess(port::kProcessQueryLimitedInformation, processId);
  if (!process.ok()) return {};
  const ScopedHandle opened(port.system, process.value);
  const auto path = port.processes.QueryFullProcessImageNameW(opened.get());
  return path.ok() ? CutAtNul(path.value) : std::u16string();
}

}  // namespace

// Digits are summed in 64 bits so that overflow is caught before it wraps: "4294967296" reaches
// 4294967296, above the 32-bit maximum, and gives nullopt. Empty text or any non-digit, a sign or
// blank included, also gives nullopt.
std::optional<std::uint32_t> ListedProcessId(const ProcessListEntry& entry) {
  if (entry.processId.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : entry.processId) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

void ListProcessesByEnumeration(RunContext& run) {
  Port& port = run.port;
  ProcessListState& state = run.processes;
  std::vector<std::uint32_t> ids;
  // The buffer doubles while it comes back full: 16 bytes hold 4 IDs, so 4 returned may mean more
  // were cut off and the call repeats with 32, while 3 returned means all fit. At the ceiling the
  // last result is kept as it is.
  for (std::uint32_t bytes = kFirstEnumBytes;; bytes *= 2) {
    auto listed = port.processes.EnumProcesses(bytes);
    if (!listed.ok()) return;
    ids = std::move(listed.value);
    if (ids.size() * sizeof(std::uint32_t) < bytes || bytes >= kLastEnumBytes) break;
  }
  for (const std::uint32_t id : ids) {
    if (IsFull(state)) return;
    const auto opened =
        port.processes.OpenProcess(port::kProcessQueryInformation | port::kProcessVmRead, id);
    if (!opened.ok()) continue;
    const ScopedHandle process(port.system, opened.value);
    // The first module of a process is its executable, so its file name is the process's image.
    const auto modules = port.processes.EnumProcessModules(process.get());
    if (modules.ok() && !modules.value.empty()) {
      const auto image = port.processes.GetModuleFileNameExW(process.get(), modules.value.front());
      if (image.ok()) List(state, CutAtNul(image.value), id);
    }
  }
}

void ListProcessesBySnapshot(RunContext& run, bool fullPaths) {
  Port& port = run.port;
  ProcessListState& state = run.processes;
  const auto snapshot = port.processes.SnapshotProcesses();
  if (!snapshot.ok()) return;
  for (const port::ProcessEntry& entry : snapshot.value) {
    if (IsFull(state)) return;
    const std::u16string exeFile = CutAtNul(entry.exeFile);
    if (!fullPaths) {
      List(state, exeFile, entry.processId);
      continue;
    }
    if (entry.processId == 0) continue;  // the idle process has no image
    if (run.windows.IsVistaOrLater()) {
      std::u16string path = ImagePathOf(port, entry.processId);
      if (!IsBlank(path)) List(state, std::move(path), entry.processId);
      continue;
    }
    const auto module = port.processes.SnapshotFirstModulePath(entry.processId);
    std::u16string path = module.ok() ? CutAtNul(module.value) : std::u16string();
    List(state, IsBlank(path) ? exeFile : std::move(path), entry.processId);
  }
}

bool TakeProcessList(RunContext& run, bool namesOnly) {
  ProcessListState& state = run.processes;
  // The marks are cleared too; a caller that must keep them moves them out and back around this
  // call, as TerminateMarkedProcesses does.
  state.ProcessList.clear();
  state.MarkedProcesses.clear();
  state.MarkedImages.clear();
  const WindowsVersion& windows = run.windows;
  if (windows.PlatformId != port::kPlatformNt) return false;
  if (windows.MajorVersion == 4) {
    ListProcessesByEnumeration(run);
    return !state.ProcessList.empty();
  }
  // A privilege that cannot be switched on only leaves the listing with fewer processes.
  (void)SetPrivilege(run, true, kDebugPrivilege);
  // Windows 2000 and 32-bit XP on use enumeration; from XP on a names-only request takes the
  // quicker file-name snapshot, and 64-bit Windows otherwise takes the full-path snapshot, as
  // 64-bit Windows 7 with namesOnly false does.
  const bool windows2000 = windows.MajorVersion == 5 && windows.MinorVersion == 0;
  if (windows2000)
    ListProcessesByEnumeration(run);
  else if (namesOnly)
    ListProcessesBySnapshot(run, false);
  else if (windows.Is64BitWindows)
    ListProcessesBySnapshot(run, true);
  else
    ListProcessesByEnumeration(run);
  (void)SetPrivilege(run, false, kDebugPrivilege);
  return !state.ProcessList.empty();
}

}  // namespace qoz
