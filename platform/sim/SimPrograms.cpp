// Starting programs on the simulated machine as Windows does. CreateProcessW finds the program
// from the command line (a quoted first token, or an unquoted line tried blank by blank, with
// ".exe" added to a name without an extension); the shell's calls take a file, run a batch
// file through cmd.exe and open a document with the program associated with its extension;
// "runas" asks the user at the elevation prompt. Each started process enters the machine's
// process table with its command line, working folder, show command, account and session, and
// runs what its program file does (SimMachine::StartProgram): the program entry the file is
// marked with, or what the test scripted for it. Waits let virtual time
// pass.
#include "platform/sim/SimPrograms.h"

#include <stdexcept>
#include <vector>

#include "base/Text.h"
#include "platform/Processes.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::uint32_t kProcessAllAccess = 0x001FFFFF;
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

// The upper-cased extension of the path's file name with its dot, or empty text.
std::u16string ExtensionOf(const std::u16string& path) {
  const std::size_t name = path.find_last_of(u"\\/:");
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (name != std::u16string::npos && dot < name)) return {};
  return UpperCase(path.substr(dot));
}

bool HasFolderPart(const std::u16string& path) {
  return path.find_first_of(u"\\/:") != std::u16string::npos;
}

// The file or folder a path of the caller's names, through the one resolver (without the
// System-folder redirection, which the starting of programs does not model), with its full path.
struct Place {
  SimNode* node = nullptr;
  std::u16string full;
};

Place Resolve(SimProcess& caller, const std::u16string& path) {
  const auto parsed = ResolvePath(caller, path, {.redirected = false});
  if (!parsed.ok()) return {};
  return {caller.machine().Files().Locate(parsed.value).node, FullPath(parsed.value)};
}

std::u16string ParentOf(const std::u16string& path) {
  const std::size_t separator = path.rfind(u'\\');
  return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator);
}

bool IsBatchFile(const std::u16string& path) {
  const std::u16string extension = ExtensionOf(path);
  return extension == u".BAT" || extension == u".CMD";
}

// The folders a file name without a folder is looked for in: the caller's image folder, its
// working folder, the system folder, the Windows folder, then the folders of PATH.
std::vector<std::u16string> SearchFolders(SimProcess& caller, const std::u16string& first) {
  std::vector<std::u16string> folders;
  if (!first.empty()) folders.push_back(first);
  folders.push_back(ParentOf(caller.imagePath));
  folders.push_back(caller.currentDirectory);
  const SimWindowsFolders& windows = caller.machine().windowsFolders;
  folders.push_back(windows.systemDirectory);
  folders.push_back(windows.windowsDirectory);
  if (const auto it = caller.environment.find(u"PATH"); it != caller.environment.end()) {
    const std::u16string& path = it->second.second;
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t end = std::min(path.find(u';', from), path.size());
      if (end > from) folders.push_back(path.substr(from, end - from));
      from = end + 1;
    }
  }
  return folders;
}

struct Found {
  std::u16string path;  // the file, when error is 0
  std::uint32_t error = winerr::kSuccess;
};

// Looks for one program name the way the loader does: ".exe" is added to a name without an
// extension; a name with a folder part is taken against the caller's working folder, a bare
// name is searched for (with `firstFolder` searched first, when given).
Found FindProgram(SimProcess& caller, std::u16string name, const std::u16string& firstFolder) {
  if (name.empty()) return {{}, winerr::kFileNotFound};
  if (ExtensionOf(name).empty()) name += u".exe";
  if (HasFolderPart(name)) {
    const Place place = Resolve(caller, name);
    if (place.node != nullptr)
      return place.node->isFolder ? Found{{}, winerr::kAccessDenied} : Found{place.full};
    // A missing folder is reported as a missing file, as Windows reports it here.
    return {{}, winerr::kFileNotFound};
  }
  for (const std::u16string& folder : SearchFolders(caller, firstFolder)) {
    const Place place = Resolve(caller, folder + u"\\" + name);
    if (place.node != nullptr && !place.node->isFolder) return {place.full};
  }
  return {{}, winerr::kFileNotFound};
}

// The program CreateProcessW runs for a command line without an application name.
Found ProgramOfCommandLine(SimProcess& caller, const std::u16string& line) {
  if (!line.empty() && line.front() == u'"') {
    const std::size_t closing = line.find(u'"', 1);
    return FindProgram(caller,
                       line.substr(1, closing == std::u16string::npos ? closing : closing - 1), {});
  }
  // Unquoted: each text up to a blank is tried in turn, the whole line last.
  Found last{{}, winerr::kFileNotFound};
  std::size_t blank = line.find(u' ');
  for (;;) {
    const std::u16string candidate = line.substr(0, blank);
    if (!candidate.empty() && candidate.back() != u' ') {
      last = FindProgram(caller, candidate, {});
      if (last.error == winerr::kSuccess) return last;
    }
    if (blank == std::u16string::npos) return last;
    blank = line.find(u' ', blank + 1);
  }
}

// What a new process is made of.
struct Launch {
  std::u16string program;      // the program file that was found
  std::u16string commandLine;  // what the program's GetCommandLineW gives
  std::u16string workingFolder;
  std::optional<int> showWindow;
  std::u16string userSid;
  std::uint32_t sessionId = 0;
  bool elevated = false;
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> environment;
};

// Checks the program file and the working folder, makes the process and runs its script. A
// batch file runs in cmd.exe, as Windows starts it.
Result<SimProcess*> Spawn(SimProcess& caller, Launch launch) {
  SimMachine& machine = caller.machine();
  SimFileSystem& files = machine.Files();
  std::u16string image = launch.program;
  std::u16string commandLine = launch.commandLine;
  if (IsBatchFile(image)) {
    image = machine.windowsFolders.systemDirectory + u"\\cmd.exe";
    commandLine = image + u" /c \"" + commandLine + u"\"";
  } else {
    const SimNode* node = files.Find(image);
    if (node == nullptr) return Result<SimProcess*>::Failure(winerr::kFileNotFound);
    if (node->content.size() < 2 || node->content[0] != 'M' || node->content[1] != 'Z')
      return Result<SimProcess*>::Failure(winerr::kBadExeFormat);
  }
  std::u16string folder = caller.currentDirectory;
  if (!launch.workingFolder.empty()) {
    const Place place = Resolve(caller, launch.workingFolder);
    if (place.node == nullptr || !place.node->isFolder)
      return Result<SimProcess*>::Failure(winerr::kDirectory);
    folder = place.full;
  }

  SimProcess& process = machine.CreateProcess(image, commandLine);
  process.parentPid = caller.pid();
  process.currentDirectory = folder;
  process.startupShowWindow = launch.showWindow;
  process.userSid = launch.userSid;
  process.sessionId = launch.sessionId;
  process.elevated = launch.elevated;
  process.environment = std::move(launch.environment);
  machine.StartProgram(process, launch.program);
  return Result<SimProcess*>::Success(&process);
}

Launch AsCaller(SimProcess& caller) {
  Launch launch;
  launch.userSid = caller.userSid;
  launch.sessionId = caller.sessionId;
  launch.elevated = caller.elevated;
  launch.environment = caller.environment;
  return launch;
}

Handle ProcessHandle(SimProcess& caller, SimProcess& started) {
  auto object = std::make_shared<SimProcessObject>();
  object->pid = started.pid();
  object->process = &started;
  object->access = kProcessAllAccess;
  return caller.AddHandle(object);
}

// The process a handle of the caller refers to, if the handle has the access right.
const SimProcess* TargetOf(SimProcess& caller, Handle handle, std::uint32_t access) {
  const auto* object = dynamic_cast<const SimProcessObject*>(caller.Object(handle).get());
  if (object == nullptr || (object->access & (access | port::kMaximumAllowed)) == 0) return nullptr;
  return object->process != nullptr ? object->process : caller.machine().FindProcess(object->pid);
}

}  // namespace

Result<port::StartedProcess> SimPrograms::CreateProcessW(const port::ProcessStart& start) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::CreateProcessW))
    return Result<port::StartedProcess>::Failure(*error);
  const Found found = ProgramOfCommandLine(process_, start.commandLine);
  if (found.error != winerr::kSuccess) return Result<port::StartedProcess>::Failure(found.error);
  Launch launch = AsCaller(process_);
  launch.program = found.path;
  launch.commandLine = start.commandLine;
  launch.workingFolder = start.workingFolder;
  if (start.useShowWindow) launch.showWindow = start.showWindow;
  const Result<SimProcess*> started = Spawn(process_, std::move(launch));
  if (!started.ok()) return Result<port::StartedProcess>::Failure(started.error);
  return Result<port::StartedProcess>::Success(
      {ProcessHandle(process_, *started.value), started.value->pid()});
}

Result<port::StartedProcess> SimPrograms::CreateProcessWithTokenW(Handle token,
                                                                  const port::ProcessStart& start) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::CreateProcessWithTokenW))
    return Result<port::StartedProcess>::Failure(*error);
  if (!machine.IsAtLeast(6, 0)) return Result<port::StartedProcess>::Failure(winerr::kProcNotFound);
  const auto* user = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (user == nullptr) return Result<port::StartedProcess>::Failure(winerr::kInvalidHandle);
  if (user->tokenType != 1) return Result<port::StartedProcess>::Failure(winerr::kBadTokenType);
  // The impersonation privilege belongs to administrators with their full token.
  if (!process_.elevated) return Result<port::StartedProcess>::Failure(winerr::kPrivilegeNotHeld);
  const SimUser* account = machine.FindUser(user->userSid);
  if (account == nullptr) return Result<port::StartedProcess>::Failure(winerr::kAccessDenied);

  const Found found = ProgramOfCommandLine(process_, start.commandLine);
  if (found.error != winerr::kSuccess) return Result<port::StartedProcess>::Failure(found.error);
  Launch launch;
  launch.program = found.path;
  launch.commandLine = start.commandLine;
  launch.workingFolder = start.workingFolder;
  if (start.useShowWindow) launch.showWindow = start.showWindow;
  launch.userSid = user->userSid;
  launch.sessionId = user->sessionId;
  launch.elevated = user->elevated;
  launch.environment = machine.UserEnvironment(*account);
  const Result<SimProcess*> started = Spawn(process_, std::move(launch));
  if (!started.ok()) return Result<port::StartedProcess>::Failure(started.error);
  return Result<port::StartedProcess>::Success(
      {ProcessHandle(process_, *started.value), started.value->pid()});
}

Result<Handle> SimPrograms::ShellExecuteExW(const port::ShellExecution& execution) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ShellExecuteExW))
    return Result<Handle>::Failure(*error);
  const std::u16string verb = UpperCase(execution.verb);
  const bool runas = verb == u"RUNAS";
  if (!runas && !verb.empty() && verb != u"OPEN")
    return Result<Handle>::Failure(winerr::kNoAssociation);

  std::u16string directory;
  if (!execution.directory.empty()) {
    const Place place = Resolve(process_, execution.directory);
    if (place.node == nullptr || !place.node->isFolder)
      return Result<Handle>::Failure(winerr::kDirectory);
    directory = place.full;
  }
  // An address of a protocol ("https://...") opens in the program registered for it
  // (fileAssociations under "HTTPS:").
  const std::size_t colon = execution.file.find(u':');
  if (colon != std::u16string::npos && colon > 1 && !runas) {
    const auto handler =
        machine.fileAssociations.find(UpperCase(execution.file.substr(0, colon + 1)));
    if (handler == machine.fileAssociations.end())
      return Result<Handle>::Failure(winerr::kNoAssociation);
    Launch launch = AsCaller(process_);
    launch.showWindow = execution.show;
    launch.program = handler->second;
    launch.commandLine = u"\"" + handler->second + u"\" " + execution.file;
    const Result<SimProcess*> started = Spawn(process_, std::move(launch));
    if (!started.ok()) return Result<Handle>::Failure(started.error);
    return Result<Handle>::Success(ProcessHandle(process_, *started.value));
  }
  const Found found = FindProgram(process_, execution.file, directory);
  if (found.error != winerr::kSuccess) return Result<Handle>::Failure(found.error);

  Launch launch = AsCaller(process_);
  launch.workingFolder = directory;
  launch.showWindow = execution.show;
  const std::u16string extension = ExtensionOf(found.path);
  const std::u16string parameters =
      execution.parameters.empty() ? std::u16string() : u" " + execution.parameters;
  if (extension == u".EXE" || extension == u".COM" || IsBatchFile(found.path)) {
    launch.program = found.path;
    launch.commandLine = u"\"" + found.path + u"\"" + parameters;
  } else {
    const auto association = machine.fileAssociations.find(extension);
    if (association == machine.fileAssociations.end())
      return Result<Handle>::Failure(winerr::kNoAssociation);
    launch.program = association->second;
    launch.commandLine = u"\"" + association->second + u"\" \"" + found.path + u"\"";
  }

  if (runas) {
    // The consent prompt of User Account Control, for a caller without its full token.
    if (machine.uacEnabled && machine.IsAtLeast(6, 0) && !process_.elevated) {
      const bool accepted = machine.User().TakeElevationAnswer().value_or(true);
      SimShown prompt;
      prompt.kind = SimUiKind::kElevationPrompt;
      prompt.pid = process_.pid();
      prompt.text = launch.program;
      prompt.answer = accepted ? 1 : 0;
      machine.User().shown.push_back(std::move(prompt));
      if (!accepted) return Result<Handle>::Failure(winerr::kCancelled);
      const SimUser* own = machine.FindUser(process_.userSid);
      if ((own == nullptr || !own->administrator) && !machine.elevationUserSid.empty()) {
        launch.userSid = machine.elevationUserSid;
        if (const SimUser* admin = machine.FindUser(launch.userSid))
          launch.environment = machine.UserEnvironment(*admin);
      }
    }
    launch.elevated = true;
  }

  const Result<SimProcess*> started = Spawn(process_, std::move(launch));
  if (!started.ok()) return Result<Handle>::Failure(started.error);
  return Result<Handle>::Success(ProcessHandle(process_, *started.value));
}

std::uintptr_t SimPrograms::ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                                          const std::u16string& parameters,
                                          const std::u16string& directory, int show) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ShellExecuteW))
    return *error <= 32 ? *error : 0;
  // ShellExecuteW is ShellExecuteExW without a process handle; its errors are the shell's old
  // SE_ERR_ numbers.
  port::ShellExecution execution;
  execution.verb = verb;
  execution.file = file;
  execution.parameters = parameters;
  execution.directory = directory;
  execution.show = show;
  const Result<Handle> started = ShellExecuteExW(execution);
  if (started.ok()) {
    if (started.value != 0) (void)process_.CloseHandle(started.value);
    return 42;
  }
  switch (started.error) {
    case winerr::kFileNotFound:
    case winerr::kPathNotFound:
    case winerr::kAccessDenied:
      return started.error;
    case winerr::kBadExeFormat:
      return 11;  // ERROR_BAD_FORMAT
    case winerr::kNoAssociation:
      return 31;  // SE_ERR_NOASSOC
    default:
      return winerr::kAccessDenied;
  }
}

std::uint32_t SimPrograms::WaitForSingleObject(Handle process, std::uint32_t milliseconds) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::WaitForSingleObject)) return port::kWaitFailed;
  const SimProcess* target = TargetOf(process_, process, port::kSynchronize);
  if (target == nullptr) return port::kWaitFailed;
  if (!target->running()) return port::kWaitObject0;
  const std::uint64_t now = machine.TickCount();
  if (target->endsAtTick && *target->endsAtTick <= now + milliseconds) {
    machine.Advance(*target->endsAtTick - now);
    return port::kWaitObject0;
  }
  if (milliseconds == kInfinite)
    throw std::logic_error("an endless wait for a process that never ends");
  machine.Advance(milliseconds);
  return target->running() ? port::kWaitTimeout : port::kWaitObject0;
}

Result<std::uint32_t> SimPrograms::GetExitCodeProcess(Handle process) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetExitCodeProcess))
    return Result<std::uint32_t>::Failure(*error);
  const auto* object = dynamic_cast<const SimProcessObject*>(process_.Object(process).get());
  if (object == nullptr) return Result<std::uint32_t>::Failure(winerr::kInvalidHandle);
  constexpr std::uint32_t kQuery = port::kProcessQueryInformation |
                                   port::kProcessQueryLimitedInformation | port::kMaximumAllowed;
  if ((object->access & kQuery) == 0) return Result<std::uint32_t>::Failure(winerr::kAccessDenied);
  const SimProcess* target =
      object->process != nullptr ? object->process : machine.FindProcess(object->pid);
  if (target == nullptr) return Result<std::uint32_t>::Failure(winerr::kInvalidHandle);
  return Result<std::uint32_t>::Success(target->exitCode().value_or(port::kStillActive));
}

std::uintptr_t SimPrograms::SHGetFileInfoExeType(const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::SHGetFileInfoW)) return 0;
  const Place place = Resolve(process_, path);
  const SimNode* node = place.node;
  const std::u16string& full = place.full;
  if (node == nullptr || node->isFolder) return 0;
  constexpr std::uintptr_t kMz = 0x5A4D, kPe = 0x4550;
  const std::u16string extension = ExtensionOf(full);
  if (extension == u".COM" || extension == u".BAT" || extension == u".CMD") return kMz;
  if (extension != u".EXE") return 0;

  const std::vector<std::uint8_t>& bytes = node->content;
  const auto word = [&](std::size_t at) {
    return at + 2 <= bytes.size() ? static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8) : 0u;
  };
  if (word(0) != kMz) return 0;
  const std::size_t pe = bytes.size() >= 0x40 ? word(0x3C) | word(0x3E) << 16 : 0;
  if (pe == 0 || word(pe) != kPe || word(pe + 2) != 0) return kMz;
  const std::size_t optional = pe + 4 + 20;
  switch (word(optional + 68)) {
    case SimFileSystem::kSubsystemWindowsCui:
      return kPe;
    case SimFileSystem::kSubsystemWindowsGui: {
      // The Windows version the program asks for, major in the high byte.
      const std::uint32_t version = word(optional + 48) << 8 | word(optional + 50);
      return kPe | static_cast<std::uintptr_t>(version) << 16;
    }
    default:
      return 0;
  }
}

// The shell's answers: 2 (file not found) for a missing file, 31 (no association) for an
// extension no program opens.
Result<std::u16string> SimPrograms::FindExecutableW(const std::u16string& file) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::FindExecutableW)) return Result<std::u16string>::Failure(2);
  const Place place = Resolve(process_, file);
  if (place.node == nullptr || place.node->isFolder) return Result<std::u16string>::Failure(2);
  const auto program = machine.fileAssociations.find(ExtensionOf(place.full));
  if (program == machine.fileAssociations.end()) return Result<std::u16string>::Failure(31);
  return Result<std::u16string>::Success(program->second);
}

}  // namespace qoz::sim
