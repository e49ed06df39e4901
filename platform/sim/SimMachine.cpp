/*
 * Models one whole simulated Windows machine: its version, its local and tick clocks, its file
 * system, registry, accounts, environment, processes and named mutexes. The constructor builds a
 * usable default machine and installs callbacks through which SimFileSystem asks the machine
 * whether a file is held, what time it is, and whether a folder is a working folder. Test setup
 * calls attach behaviour to file nodes' images, so the behaviour travels with copies, moves and
 * renames. StartProgram later reads it to run a started process. Advance is the only place both
 * clocks move, and it ends scripted processes whose time is up.
 */
#include "platform/sim/SimMachine.h"

#include <stdexcept>

#include "base/Text.h"
#include "platform/sim/SimObjectSecurity.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 1601-01-01 (the Windows epoch) to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134'774;

// Days since 1601-01-01 of a civil date, and back (proleptic Gregorian calendar; the
// algorithms count from 1970-01-01).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is shifted so it starts in March, which puts a leap day at its end. For example,
  // 1970-01-01 gives 0 before the final offset and so 134'774 days since the epoch.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468 + kDays1601To1970;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // The inverse of DaysFromCivil: the epoch offset is removed first, so the March-based arithmetic
  // counts from 1970 again.
  const std::int64_t z = days - kDays1601To1970 + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const auto doe = static_cast<unsigned>(z - era * 146'097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

SimMachine::SimMachine(WindowsRelease release, bool is64Bit, std::uint16_t servicePack) {
  // The version is set first, because IsAtLeast and windowsFolders are read further down in this
  // constructor.
  SetWindows(release, is64Bit, servicePack);
  SetLocalTime(2026, 12, 13, 10, 0, 0);
  tickMs_ = 3'600'000;
  SetEnvironment(u"SystemRoot", u"C:\\Windows");
  SetEnvironment(u"windir", u"C:\\Windows");
  SetEnvironment(u"TEMP", u"C:\\Users\\User\\AppData\\Local\\Temp");
  SetEnvironment(u"TMP", u"C:\\Users\\User\\AppData\\Local\\Temp");
  SetEnvironment(u"USERNAME", u"User");
  SetEnvironment(u"USERDOMAIN", u"PC");
  // The first account added is the one SHGetSpecialFolderLocation treats as the owner of the
  // special folders.
  defaultUserSid = AddUser(u"User", true);
  consoleUserSid = defaultUserSid;
  registry_.MakeKey(u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  registry_.MakeKey(u"HKLM\\SOFTWARE\\Classes");
  if (is64Bit) {
    registry_.MakeKey(
        u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  }
  // The programs folders, and where each registry view names its own.
  registry_.SetString(u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir",
                      u"C:\\Program Files");
  files_.MakeFolders(u"C:\\Program Files");
  if (is64Bit) {
    registry_.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion",
                        u"ProgramFilesDir", ProgramFilesOf(true));
    files_.MakeFolders(ProgramFilesOf(true));
  }
  // A file is held if it is the image or a loaded module of a running process, or a loaded font
  // file. Ended processes never hold files.
  files_.heldByProgram = [this](const SimNode& node) {
    for (const auto& process : processes_) {
      if (!process->running()) continue;
      if (files_.Find(process->imagePath) == &node) return true;
      for (const auto& module : process->modules)
        if (files_.Find(module) == &node) return true;
    }
    for (const auto& [font, loads] : loadedFonts)
      if (files_.Find(font) == &node) return true;
    return false;
  };
  // The local time stands for the system's time: the machine has no time zone.
  files_.now = [this] { return static_cast<std::uint64_t>(localMs_) * 10'000; };
  files_.isWorkingFolder = [this](const SimNode& node) {
    for (const auto& process : processes_)
      if (process->running() && files_.Find(process->currentDirectory) == &node) return true;
    return false;
  };
  // User Account Control is switched on only from version 6.0, and this also writes its registry
  // value.
  if (IsAtLeast(6, 0)) SetUserAccountControl(true);
  bootActions = StandardBootActions();
  files_.MakeFolders(u"C:\\Windows\\System32");
  files_.MakeFolders(u"C:\\Users\\User\\AppData\\Local\\Temp");
  if (const auto common = windowsFolders.special.find(port::kCsidlCommonAppData);
      common != windowsFolders.special.end())
    files_.MakeFolders(common->second).security = CommonAppDataSecurity();
  if (is64Bit) files_.MakeFolders(u"C:\\Windows\\SysWOW64");
}

SimMachine::~SimMachine() = default;

void SimMachine::SetWindows(WindowsRelease release, bool is64Bit, std::uint16_t servicePack) {
  versionInfo_ = VersionInfoOf(release, servicePack, is64Bit);
  is64Bit_ = is64Bit;
  windowsFolders = WindowsFoldersOf(release, is64Bit);
}

bool SimMachine::IsAtLeast(std::uint32_t major, std::uint32_t minor,
                           std::uint16_t servicePack) const {
  const auto& v = versionInfo_;
  // Non-NT platforms are never at least any version. Otherwise the major version decides, then the
  // minor version, and the service pack only when both match: for example, 6.1 with service pack 0
  // passes IsAtLeast(6, 0, 2).
  if (v.platformId != port::kPlatformNt) return false;
  if (v.majorVersion != major) return v.majorVersion > major;
  if (v.minorVersion != minor) return v.minorVersion > minor;
  return v.servicePackMajor >= servicePack;
}

void SimMachine::SetLocalTime(int year, int month, int day, int hour, int minute, int second,
                              int milliseconds) {
  // The values are not validated, and setting the local time leaves the tick count where it is.
  localMs_ =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kMsPerDay +
      ((hour * 60LL + minute) * 60 + second) * 1000 + milliseconds;
}

port::LocalTime SimMachine::LocalTime() const {
  const std::int64_t days = localMs_ / kMsPerDay;
  std::int64_t rest = localMs_ % kMsPerDay;
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  port::LocalTime t;
  t.year = static_cast<std::uint16_t>(year);
  t.month = static_cast<std::uint16_t>(month);
  t.day = static_cast<std::uint16_t>(day);
  // With Sunday as 0, day 0 gives 1, which is Monday.
  t.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  t.hour = static_cast<std::uint16_t>(rest / 3'600'000);
  rest %= 3'600'000;
  t.minute = static_cast<std::uint16_t>(rest / 60'000);
  rest %= 60'000;
  t.second = static_cast<std::uint16_t>(rest / 1000);
  t.milliseconds = static_cast<std::uint16_t>(rest % 1000);
  return t;
}

// Both clocks move together here; this is the only place the tick count changes after
// construction.
void SimMachine::Advance(std::uint64_t milliseconds) {
  localMs_ += static_cast<std::int64_t>(milliseconds);
  tickMs_ += milliseconds;
  // Scripted programs whose time has passed end now.
  for (const auto& process : processes_) {
    if (process->running() && process->endsAtTick && *process->endsAtTick <= tickMs_)
      process->Terminate(process->scriptedExitCode);
  }
}

SimNode& SimMachine::ExecutableFile(const std::u16string& imagePath) {
  SimNode* node = files_.Find(imagePath);
  if (node != nullptr && !node->isFolder) return *node;
  // The last four characters, upper-cased, decide the type (the whole path if it is shorter):
  // batch files become plain files, and anything else becomes an executable. An existing file at
  // the path is reused untouched.
  const std::u16string extension =
      UpperCase(imagePath.substr(imagePath.size() < 4 ? 0 : imagePath.size() - 4));
  if (extension == u".BAT" || extension == u".CMD") return files_.PutFile(imagePath);
  return files_.PutExecutable(imagePath, 1, 0);
}

SimNode& SimMachine::PutLibrary(const std::u16string& path, bool is64Bit) {
  SimNode& node = ExecutableFile(path);
  node.image.is64Bit = is64Bit;
  return node;
}

void SimMachine::AddExport(const std::u16string& path, const std::string& name, SimExport entry) {
  ExecutableFile(path).image.exports[name] = std::move(entry);
}

SimNode& SimMachine::PutFont(const std::u16string& path, const std::u16string& description,
                             std::int32_t faces) {
  SimNode& node = files_.PutFile(path, {0x00, 0x01, 0x00, 0x00});  // a TrueType file's tag
  node.image.font = SimFontFile{description, faces};
  return node;
}

void SimMachine::ScriptProgram(const std::u16string& imagePath, SimProgram program) {
  ExecutableFile(imagePath).image.program = std::move(program);
}

const SimProgram* SimMachine::ScriptedProgram(const std::u16string& imagePath) {
  const SimNode* node = files_.Find(imagePath);
  return node == nullptr || !node->image.program ? nullptr : &*node->image.program;
}

void SimMachine::AddProgramEntry(const std::string& name, SimProgramEntry entry) {
  entries_[name] = std::move(entry);
}

void SimMachine::MarkProgramEntry(const std::u16string& imagePath, const std::string& name) {
  ExecutableFile(imagePath).image.entry = name;
}

void SimMachine::MarkProgramContent(std::vector<std::uint8_t> content, const std::string& name,
                                    bool is64Bit) {
  contentEntries_.push_back({std::move(content), name, is64Bit});
}

void SimMachine::StartProgram(SimProcess& process, const std::u16string& programPath) {
  const SimNode* node = files_.Find(programPath);
  std::string entryName = node != nullptr ? node->image.entry : std::string();
  // Content matching is tried only when the node names no entry. The first marked content with
  // equal bytes wins, and that match also sets the process's bitness.
  if (node != nullptr && entryName.empty()) {
    for (const ContentEntry& known : contentEntries_) {
      if (node->content != known.content) continue;
      entryName = known.name;
      process.is64BitImage = known.is64Bit;
      break;
    }
  }
  if (!entryName.empty()) {
    const auto entry = entries_.find(entryName);
    if (entry == entries_.end())
      throw std::logic_error("no program entry " + entryName + " on this machine");
    // A copy: the entry may start processes of its own, which may add entries.
    const SimProgramEntry run = entry->second;
    (void)process.Run([&](Port&) { run(process); });
    return;
  }
  // With nothing scripted, a default program runs: exit code 0 and no running time, so the check
  // below ends the process at once.
  const SimProgram program =
      node != nullptr && node->image.program ? *node->image.program : SimProgram{};
  process.scriptedExitCode = program.exitCode;
  // A hanging program gets no end tick, so Advance never ends it.
  if (!program.hangs) process.endsAtTick = tickMs_ + program.runMs;
  if (program.onStart) (void)process.Run([&](Port&) { program.onStart(process); });
  // onStart may already have ended the process. If not, a program whose time has passed by now,
  // such as one with runMs 0, ends here without waiting for the next Advance.
  if (process.running() && process.endsAtTick && *process.endsAtTick <= tickMs_)
    process.Terminate(process.scriptedExitCode);
}

std::shared_ptr<SimMutex> SimMachine::OpenMutex(const std::string& name) const {
  const auto it = mutexes_.find(name);
  // The table holds weak references, so a mutex whose last holder has let go opens as null.
  return it == mutexes_.end() ? nullptr : it->second.lock();
}

const SimMutex* SimMachine::FindMutex(const std::string& name) const {
  return OpenMutex(name).get();
}

void SimMachine::RegisterMutex(const std::shared_ptr<SimMutex>& mutex) {
  mutexes_[mutex->name] = mutex;
}

SimProcess& SimMachine::CreateProcess(const std::u16string& imagePath,
                                      const std::u16string& commandLine) {
  // Skip IDs that a process started with a chosen ID still holds.
  for (SimProcess* holder = FindProcess(nextPid_); holder != nullptr && holder->running();
       holder = FindProcess(nextPid_))
    nextPid_ += 4;
  processes_.push_back(std::make_unique<SimProcess>(*this, nextPid_, imagePath, commandLine));
  nextPid_ += 4;
  return *processes_.back();
}

SimProcess& SimMachine::CreateProcessWithId(std::uint32_t pid, const std::u16string& imagePath,
                                            const std::u16string& commandLine) {
  const SimProcess* holder = FindProcess(pid);
  // This does not move nextPid_, so the loop in CreateProcess later steps over a running process
  // with this ID.
  if (pid == kIdlePid || pid == kSystemPid || (holder != nullptr && holder->running()))
    throw std::logic_error("process ID " + std::to_string(pid) + " is in use");
  processes_.push_back(std::make_unique<SimProcess>(*this, pid, imagePath, commandLine));
  return *processes_.back();
}

void SimMachine::ScriptProgram(const std::u16string& imagePath, std::uint32_t exitCode,
                               std::uint64_t runMs) {
  SimProgram program;
  program.exitCode = exitCode;
  program.runMs = runMs;
  ScriptProgram(imagePath, std::move(program));
}

std::vector<SimProcess*> SimMachine::StartedBy(std::uint32_t parentPid) const {
  std::vector<SimProcess*> started;
  // This also includes processes that have already ended.
  for (const auto& process : processes_)
    if (process->parentPid == parentPid) started.push_back(process.get());
  return started;
}

SimProcess* SimMachine::FindProcess(std::uint32_t pid) {
  SimProcess* ended = nullptr;
  // Processes that have ended stay in the list, so one ID can match several. A running one wins,
  // and otherwise the last ended one is returned.
  for (auto& process : processes_) {
    if (process->pid() != pid) continue;
    if (process->running()) return process.get();
    ended = process.get();
  }
  return ended;
}

std::u16string SimMachine::AddUser(const std::u16string& name, bool administrator,
                                   const std::u16string& domain) {
  // The last part of the SID is 1001 plus the number of existing accounts, so the first account
  // gets 1001.
  const std::u16string sid =
      u"S-1-5-21-1004336348-1177238915-682003330-" + FromUtf8(std::to_string(1001 + users_.size()));
  SimUser& user = users_.emplace_back();
  user.name = name;
  user.sid = sid;
  user.domain = domain;
  user.administrator = administrator;
  // Each account gets its own per-user classes key when it is created.
  registry_.MakeKey(u"HKU\\" + sid + u"\\Software\\Classes");
  return sid;
}

SimUser* SimMachine::FindUser(const std::u16string& sid) {
  for (auto& user : users_)
    if (user.sid == sid) return &user;
  return nullptr;
}

std::u16string SimMachine::ProfileFolder(const SimUser& user) const {
  if (!user.profileFolder.empty()) return user.profileFolder;
  return (IsAtLeast(6, 0) ? u"C:\\Users\\" : u"C:\\Documents and Settings\\") + user.name;
}

std::map<std::u16string, std::pair<std::u16string, std::u16string>> SimMachine::UserEnvironment(
    const SimUser& user) const {
  // Starts from the machine's variables. The account's profile, name, domain and temporary folders
  // are then set, and the account's own entries apply last: a value overrides a variable and an
  // empty optional removes it.
  auto variables = environment;
  const std::u16string profile = ProfileFolder(user);
  const std::u16string temp =
      profile + (IsAtLeast(6, 0) ? u"\\AppData\\Local\\Temp" : u"\\Local Settings\\Temp");
  variables[u"USERNAME"] = {u"USERNAME", user.name};
  // An account with no domain reports the computer's name as its domain.
  variables[u"USERDOMAIN"] = {u"USERDOMAIN", user.domain.empty() ? computerName : user.domain};
  variables[u"USERPROFILE"] = {u"USERPROFILE", profile};
  variables[u"TEMP"] = {u"TEMP", temp};
  variables[u"TMP"] = {u"TMP", temp};
  for (const auto& [name, value] : user.environment) {
    if (value)
      variables[UpperCase(name)] = {name, *value};
    else
      variables.erase(UpperCase(name));
  }
  return variables;
}

void SimMachine::SetUserAccountControl(bool enabled) {
  uacEnabled = enabled;
  constexpr std::u16string_view kPolicy = u"Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  const std::u16string value = u"EnableLUA";
  // The value is written in the native view and, on 64-bit machines, in the 32-bit view as well.
  registry_.SetDword(u"HKLM\\SOFTWARE\\" + std::u16string(kPolicy), value, enabled ? 1 : 0);
  if (is64Bit_)
    registry_.SetDword(u"HKLM\\SOFTWARE\\Wow6432Node\\" + std::u16string(kPolicy), value,
                       enabled ? 1 : 0);
}

Handle SimMachine::GiveUserToken(SimProcess& process, const std::u16string& sid) {
  auto token = std::make_shared<SimToken>();
  token->userSid = sid;
  // The token lives only in this process's handle table.
  return process.AddHandle(token);
}

void SimMachine::SetEnvironment(const std::u16string& name, const std::u16string& value) {
  // Keyed by the upper-cased name but storing the given spelling, so lookups ignore case while the
  // original spelling is kept.
  environment[UpperCase(name)] = {name, value};
}

void SimMachine::PutResource(const std::u16string& imagePath, const port::ResourceId& type,
                             const port::ResourceId& name, std::vector<std::uint8_t> bytes) {
  ExecutableFile(imagePath).image.resources[ResourceKey(type)][ResourceKey(name)] =
      std::move(bytes);
}

}  // namespace qoz::sim
