// A restart of the simulated machine: the shutdown ends every running process; at boot the
// session manager carries out the renames and deletions pending at restart, in the order they
// were recorded; at the logon of the console user the RunOnce values run. Both are entries of
// SimMachine::bootActions, the list to which later models (scheduled tasks) add theirs.
#include <string_view>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::u16string_view kRunOnce = u"Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A path as PendingFileRenameOperations holds it ("\??\C:\x", "\??\UNC\server\share\x") in the
// Win32 form; other forms stay as they are.
std::u16string Win32Path(const std::u16string& path) {
  if (!StartsWith(path, u"\\??\\")) return path;
  const std::u16string rest = path.substr(4);
  return StartsWith(UpperCase(rest), u"UNC\\") ? u"\\\\" + rest.substr(4) : rest;
}

// One recorded operation, as the session manager carries it out: a missing source is skipped,
// an existing target is replaced only with MOVEFILE_REPLACE_EXISTING ("!" before the target in
// the registry form), a deletion removes a file or an empty folder. A failure skips it.
void CarryOut(SimFileSystem& files, const SimPendingRename& operation) {
  constexpr std::size_t kNoLimit = 32768;
  const auto source = files.ParsePath(Win32Path(operation.source), u"C:\\", kNoLimit);
  if (!source.ok() || files.Locate(source.value).node == nullptr) return;
  if (operation.target.empty()) {
    const SimNode* node = files.Locate(source.value).node;
    (void)(node->isFolder ? files.RemoveFolder(source.value) : files.DeleteFile(source.value));
    return;
  }
  std::u16string target = operation.target;
  bool replace = operation.replaceExisting;
  if (StartsWith(target, u"!")) {
    target.erase(0, 1);
    replace = true;
  }
  const auto to = files.ParsePath(Win32Path(target), u"C:\\", kNoLimit);
  if (!to.ok()) return;
  (void)files.MoveFile(source.value, to.value, replace ? port::kMoveFileReplaceExisting : 0);
}

void CarryOutPendingRenames(SimMachine& machine) {
  SimFileSystem& files = machine.Files();
  const std::vector<SimPendingRename> operations = std::move(files.pendingRenames);
  files.pendingRenames.clear();
  for (const SimPendingRename& operation : operations) CarryOut(files, operation);
}

// Runs the values of one RunOnce key from `starter`: each value is deleted before its command
// line starts (after it, for a name that begins with "!"). A command that cannot start is
// dropped, as Windows drops it.
void RunValues(SimMachine& machine, SimProcess& starter, const std::u16string& key) {
  SimRegKeyNode* node = machine.RegistryTree().Find(key);
  if (node == nullptr) return;
  std::vector<std::pair<std::u16string, std::u16string>> commands;  // upper-cased name, line
  for (const auto& [upper, value] : node->values) {
    const std::optional<std::u16string> line = machine.RegistryTree().ValueText(key, upper);
    if (line && (value.second.type == port::kRegSz || value.second.type == port::kRegExpandSz))
      commands.emplace_back(upper, *line);
  }
  for (const auto& [upper, line] : commands) {
    const bool deleteAfter = StartsWith(upper, u"!");
    if (!deleteAfter) node->values.erase(upper);
    port::ProcessStart start;
    start.commandLine = line;
    if (const auto started = starter.port().programs.CreateProcessW(start); started.ok()) {
      (void)starter.CloseHandle(started.value.process);
    }
    // The started program may have changed the key.
    node = machine.RegistryTree().Find(key);
    if (node == nullptr) return;
    if (deleteAfter) node->values.erase(upper);
  }
}

// The logon of the console user: the machine's RunOnce values (both registry views on 64-bit
// Windows) run first, with the user's full token, from runonce.exe; then the user's own, from
// the shell with the token the user's programs get.
void RunOnceAtLogon(SimMachine& machine) {
  const std::u16string sid =
      machine.consoleUserSid.empty() ? machine.defaultUserSid : machine.consoleUserSid;
  const SimUser* user = machine.FindUser(sid);
  const bool administrator = user != nullptr && user->administrator;
  const std::u16string system = machine.windowsFolders.systemDirectory;
  const std::u16string windows = machine.windowsFolders.windowsDirectory;

  SimProcess& runOnce = machine.CreateProcess(system + u"\\runonce.exe", u"runonce.exe");
  runOnce.userSid = sid;
  runOnce.elevated = administrator;
  if (user != nullptr) runOnce.environment = machine.UserEnvironment(*user);
  RunValues(machine, runOnce, u"HKLM\\SOFTWARE\\" + std::u16string(kRunOnce));
  if (machine.Is64Bit())
    RunValues(machine, runOnce, u"HKLM\\SOFTWARE\\Wow6432Node\\" + std::u16string(kRunOnce));
  runOnce.Terminate(0);

  SimProcess& shell =
      machine.CreateProcess(windows + u"\\explorer.exe", windows + u"\\Explorer.EXE");
  shell.userSid = sid;
  shell.elevated = administrator && !(machine.uacEnabled && machine.IsAtLeast(6, 0));
  if (user != nullptr) shell.environment = machine.UserEnvironment(*user);
  RunValues(machine, shell, u"HKU\\" + sid + u"\\Software\\" + std::u16string(kRunOnce));
}

}  // namespace

std::vector<SimMachine::BootAction> SimMachine::StandardBootActions() {
  return {
      {"PendingFileRenameOperations", CarryOutPendingRenames},
      {"BootTriggers", [](SimMachine& machine) { machine.taskStore.FireBootTriggers(machine); }},
      {"RunOnce", RunOnceAtLogon},
      {"LogonTriggers", [](SimMachine& machine) { machine.taskStore.FireLogonTriggers(machine); }}};
}

SimMachine& SimMachine::Restart() {
  // The list may grow while processes end or start; ending goes by index.
  for (std::size_t i = 0; i < processes_.size(); ++i)
    if (processes_[i]->running()) processes_[i]->Terminate(kEndedByShutdown);
  loadedFonts.clear();  // the session's font resources end with it
  const std::vector<BootAction> actions = bootActions;
  for (const BootAction& action : actions) action.run(*this);
  return *this;
}

}  // namespace qoz::sim
