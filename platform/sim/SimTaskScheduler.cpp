/*
 * Simulates the Task Scheduler with two pieces: a per-machine store of folders and registered
 * tasks, and a per-process table of numbered handles to service, folder, definition, part and
 * registered-task objects. A caller creates a service and Connects it, then gets a folder or
 * builds a definition through NewTask, GetObject, Create and PutProperty. RegisterTaskDefinition
 * validates that definition, checks the caller's rights, and copies it into the store. Most calls
 * first take any error queued for them in the machine's Faults() and return it. Starting a task,
 * on demand or when boot and logon triggers fire, creates a host process that launches the program
 * of each type 0 action and records the ones still running as instances.
 */
#include "platform/sim/SimTaskScheduler.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

using port::TaskObject;
using port::TaskValue;
namespace taskerr = port::taskerr;

// These HRESULTs are returned only from this file. Every other error code used here comes from
// port::taskerr.
constexpr std::uint32_t kDirectoryNotEmpty = 0x80070091;  // ERROR_DIR_NOT_EMPTY
constexpr std::uint32_t kInvalidValue = 0x80041318;       // SCHED_E_INVALIDVALUE
constexpr std::uint32_t kTaskDisabled = 0x80041326;       // SCHED_E_TASK_DISABLED
constexpr std::uint32_t kLogonFailure = 0x8007052E;       // ERROR_LOGON_FAILURE

// Value kinds. TypeOf maps TaskValue alternatives onto them by index: 0 is a flag, 1 a number, 2 a
// text, and any later index a list of texts.
enum class Type { kFlag, kNumber, kText, kTexts };

// A settable property. PutProperty refuses a name that is missing from the object's table, and
// refuses a value whose kind differs from the one listed.
struct PropertyType {
  std::u16string_view name;  // upper-cased
  Type type;
};

// The per-object property tables. Names must be upper-case, because Check compares them with the
// upper-cased name using plain equality.
constexpr PropertyType kRegistrationInfo[] = {
    {u"DESCRIPTION", Type::kText},   {u"AUTHOR", Type::kText}, {u"DATE", Type::kText},
    {u"DOCUMENTATION", Type::kText}, {u"SOURCE", Type::kText}, {u"URI", Type::kText},
    {u"VERSION", Type::kText},
};
constexpr PropertyType kPrincipal[] = {
    {u"ID", Type::kText},     {u"DISPLAYNAME", Type::kText}, {u"GROUPID", Type::kText},
    {u"USERID", Type::kText}, {u"LOGONTYPE", Type::kNumber}, {u"RUNLEVEL", Type::kNumber},
};
constexpr PropertyType kSettings[] = {
    {u"ENABLED", Type::kFlag},
    {u"STARTWHENAVAILABLE", Type::kFlag},
    {u"ALLOWDEMANDSTART", Type::kFlag},
    {u"DELETEEXPIREDTASKAFTER", Type::kText},
    {u"EXECUTIONTIMELIMIT", Type::kText},
    {u"WAKETORUN", Type::kFlag},
    {u"PRIORITY", Type::kNumber},
    {u"DISALLOWSTARTIFONBATTERIES", Type::kFlag},
    {u"STOPIFGOINGONBATTERIES", Type::kFlag},
    {u"ALLOWHARDTERMINATE", Type::kFlag},
    {u"HIDDEN", Type::kFlag},
    {u"COMPATIBILITY", Type::kNumber},
    {u"RUNONLYIFIDLE", Type::kFlag},
    {u"MULTIPLEINSTANCES", Type::kNumber},
    {u"RESTARTCOUNT", Type::kNumber},
    {u"RESTARTINTERVAL", Type::kText},
    {u"RUNONLYIFNETWORKAVAILABLE", Type::kFlag},
};
constexpr PropertyType kIdleSettings[] = {
    {u"IDLEDURATION", Type::kText},
    {u"WAITTIMEOUT", Type::kText},
    {u"STOPONIDLEEND", Type::kFlag},
    {u"RESTARTONIDLE", Type::kFlag},
};
constexpr PropertyType kNetworkSettings[] = {{u"ID", Type::kText}, {u"NAME", Type::kText}};
constexpr PropertyType kRepetition[] = {
    {u"DURATION", Type::kText}, {u"INTERVAL", Type::kText}, {u"STOPATDURATIONEND", Type::kFlag}};
// Properties that every trigger accepts. PutProperty tries these before the type-specific list
// from TriggerProperties.
constexpr PropertyType kTriggerCommon[] = {
    {u"ID", Type::kText},
    {u"ENABLED", Type::kFlag},
    {u"STARTBOUNDARY", Type::kText},
    {u"ENDBOUNDARY", Type::kText},
    {u"EXECUTIONTIMELIMIT", Type::kText},
};

// The properties a trigger of the type has besides the common ones.
std::vector<PropertyType> TriggerProperties(std::int32_t type) {
  // Entries shared by several trigger types below.
  const PropertyType randomDelay{u"RANDOMDELAY", Type::kText};
  const PropertyType delay{u"DELAY", Type::kText};
  const PropertyType userId{u"USERID", Type::kText};
  const PropertyType daysOfWeek{u"DAYSOFWEEK", Type::kNumber};
  const PropertyType monthsOfYear{u"MONTHSOFYEAR", Type::kNumber};
  // Type 6 passes IsTriggerType but has no case here, so a trigger of that type takes only the
  // common properties.
  switch (type) {
    case 0:
      return {{u"SUBSCRIPTION", Type::kText}, delay};
    case 1:
      return {randomDelay};
    case 2:
      return {{u"DAYSINTERVAL", Type::kNumber}, randomDelay};
    case 3:
      return {{u"WEEKSINTERVAL", Type::kNumber}, daysOfWeek, randomDelay};
    case 4:
      return {{u"DAYSOFMONTH", Type::kNumber},
              monthsOfYear,
              {u"RUNONLASTDAYOFMONTH", Type::kFlag},
              randomDelay};
    case 5:
      return {daysOfWeek,
              monthsOfYear,
              {u"WEEKSOFMONTH", Type::kNumber},
              {u"RUNONLASTWEEKOFMONTH", Type::kFlag},
              randomDelay};
    case 7:
    case 8:
      return {delay};
    case 9:
      return {delay, userId};
    case 11:
      return {delay, userId, {u"STATECHANGE", Type::kNumber}};
    default:
      return {};
  }
}

// Actions have no common table, so each list repeats ID itself. An unknown type yields an empty
// list, which makes Check refuse every name.
std::vector<PropertyType> ActionProperties(std::int32_t type) {
  const PropertyType id{u"ID", Type::kText};
  switch (type) {
    case 0:
      return {id,
              {u"PATH", Type::kText},
              {u"ARGUMENTS", Type::kText},
              {u"WORKINGDIRECTORY", Type::kText}};
    case 5:
      return {id, {u"CLASSID", Type::kText}, {u"DATA", Type::kText}};
    case 6:
      return {id,
              {u"SERVER", Type::kText},
              {u"FROM", Type::kText},
              {u"REPLYTO", Type::kText},
              {u"TO", Type::kText},
              {u"CC", Type::kText},
              {u"BCC", Type::kText},
              {u"SUBJECT", Type::kText},
              {u"BODY", Type::kText},
              {u"ATTACHMENTS", Type::kTexts}};
    case 7:
      return {id, {u"TITLE", Type::kText}, {u"MESSAGEBODY", Type::kText}};
    default:
      return {};
  }
}

// The types Create accepts for a trigger collection or an action collection. Any other type fails
// with kInvalidArgument.
bool IsTriggerType(std::int32_t type) { return (type >= 0 && type <= 9) || type == 11; }
bool IsActionType(std::int32_t type) { return type == 0 || type == 5 || type == 6 || type == 7; }

// Must follow the order of TaskValue's alternatives. A fourth or later alternative counts as a
// list of texts.
Type TypeOf(const TaskValue& value) {
  switch (value.index()) {
    case 0:
      return Type::kFlag;
    case 1:
      return Type::kNumber;
    case 2:
      return Type::kText;
    default:
      return Type::kTexts;
  }
}

// Checks a value against the object's properties: 0, or the HRESULT.
std::uint32_t Check(std::span<const PropertyType> known, const std::u16string& upper,
                    const TaskValue& value) {
  // Scans the table and lets the first matching name decide. Putting the number 1 on settings'
  // ENABLED gives kTypeMismatch, while putting it on an unlisted name gives kUnknownName.
  for (const PropertyType& property : known)
    if (property.name == upper) return property.type == TypeOf(value) ? 0u : taskerr::kTypeMismatch;
  return taskerr::kUnknownName;
}

// "P1D", "PT5M", "PT0M20S", "P1DT2H": an ISO 8601 duration; empty counts as not given.
bool IsDuration(std::u16string_view text) {
  // An empty text means the property was not set, so Validate accepts it.
  if (text.empty()) return true;
  // The shortest valid form is three characters, such as "P1D".
  if (text.size() < 3 || text[0] != u'P') return false;
  // time: a T has been seen. digits: digits are waiting for a unit letter. any: at least one
  // number with a unit is complete.
  bool time = false;
  bool digits = false;
  bool any = false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      digits = true;
    } else if (c == u'T' && !time && !digits) {
      time = true;
    } else if (digits && ((!time && (c == u'Y' || c == u'M' || c == u'W' || c == u'D')) ||
                          (time && (c == u'H' || c == u'M' || c == u'S')))) {
      digits = false;
      any = true;
    } else {
      return false;
    }
  }
  // Rejects "PT" with nothing after it and trailing digits without a unit, such as "P5".
  return any && !digits;
}

// "yyyy-mm-ddThh:nn:ss", a zone ("Z", "+hh:mm", "-hh:mm") possibly after it; empty: not given.
bool IsBoundary(std::u16string_view text) {
  if (text.empty()) return true;
  // Each '0' in the shape accepts any digit, and every other character must match exactly. Digit
  // values are not range-checked.
  constexpr std::u16string_view kShape = u"0000-00-00T00:00:00";
  if (text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= u'0' && text[i] <= u'9';
    if (kShape[i] == u'0' ? !digit : text[i] != kShape[i]) return false;
  }
  // For a zone, only the length, the sign and the colon are checked, not its digits.
  const std::u16string_view zone = text.substr(kShape.size());
  return zone.empty() || zone == u"Z" ||
         (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':');
}

// Whether the definition may be registered: the HRESULT, 0 when it may.
std::uint32_t Validate(const SimTaskDefinition& d) {
  // Every text setting must be a duration. The text entries kSettings allows are
  // DELETEEXPIREDTASKAFTER, EXECUTIONTIMELIMIT and RESTARTINTERVAL.
  for (const auto& [name, value] : d.settings) {
    if (const auto* text = std::get_if<std::u16string>(&value); text && !IsDuration(*text))
      return kInvalidValue;
  }
  // The text idle settings, IDLEDURATION and WAITTIMEOUT, must be durations too.
  for (const auto* properties : {&d.idleSettings}) {
    for (const auto& [name, value] : *properties)
      if (const auto* text = std::get_if<std::u16string>(&value); text && !IsDuration(*text))
        return kInvalidValue;
  }
  // A missing or non-number value takes the fallback, so an unset PRIORITY (7), MULTIPLEINSTANCES
  // (1) or LOGONTYPE (3) always passes the range checks below.
  const std::int32_t priority = SimTaskDefinition::Number(d.settings, u"PRIORITY", 7);
  if (priority < 0 || priority > 10) return kInvalidValue;
  const std::int32_t instances = SimTaskDefinition::Number(d.settings, u"MULTIPLEINSTANCES", 1);
  if (instances < 0 || instances > 3) return kInvalidValue;
  const std::int32_t logonType = SimTaskDefinition::Number(d.principal, u"LOGONTYPE", 3);
  if (logonType < 0 || logonType > 6) return kInvalidValue;
  // Properties are read through Text, so an absent one reads as empty and passes both IsBoundary
  // and IsDuration.
  for (const SimTaskPart& trigger : d.triggers) {
    for (const char16_t* name : {u"STARTBOUNDARY", u"ENDBOUNDARY"})
      if (!IsBoundary(SimTaskDefinition::Text(trigger.properties, name))) return kInvalidValue;
    for (const char16_t* name : {u"DELAY", u"RANDOMDELAY", u"EXECUTIONTIMELIMIT"})
      if (!IsDuration(SimTaskDefinition::Text(trigger.properties, name))) return kInvalidValue;
    for (const char16_t* name : {u"DURATION", u"INTERVAL"})
      if (!IsDuration(SimTaskDefinition::Text(trigger.repetition, name))) return kInvalidValue;
    // A time trigger needs its start.
    if (trigger.type == 1 && SimTaskDefinition::Text(trigger.properties, u"STARTBOUNDARY").empty())
      return kInvalidValue;
  }
  // Start builds a type 0 action's command line from PATH, so an empty PATH makes the definition
  // invalid.
  for (const SimTaskPart& action : d.actions)
    if (action.type == 0 && SimTaskDefinition::Text(action.properties, u"PATH").empty())
      return kInvalidValue;
  return 0;
}

// A folder path as the store keys it: "\" and the levels, no trailing "\", upper-cased.
std::u16string FolderKey(const std::u16string& path) {
  // Trace: "a\b\" becomes "\A\B", while "" and "\\" both become "\". Trailing backslashes are
  // stripped, but a lone root backslash is kept.
  std::u16string key = UpperCase(path);
  while (key.size() > 1 && key.back() == u'\\') key.pop_back();
  if (key.empty() || key.front() != u'\\') key.insert(key.begin(), u'\\');
  return key;
}

// A folder path's levels.
std::vector<std::u16string> Levels(const std::u16string& path) {
  // Splits on backslashes and drops empty pieces. "\a\\b\" gives {"a", "b"}, and "" gives nothing.
  std::vector<std::u16string> levels;
  std::size_t start = 0;
  // Uses <= so the piece after the last backslash is reached. find's npos is clamped to the size,
  // which ends that piece.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find(u'\\', start), path.size());
    if (slash > start) levels.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return levels;
}

std::u16string Joined(const std::u16string& folder, const std::u16string& name) {
  // The root already ends in a backslash, so joining "\" with "T" gives "\T" and not "\\T".
  return folder == u"\\" ? u"\\" + name : folder + u"\\" + name;
}

// A path given relative to a folder, or from the root when it starts with "\".
std::u16string Resolve(const std::u16string& folder, const std::u16string& path) {
  // A leading backslash makes the path absolute, and it is returned unchanged.
  if (!path.empty() && path.front() == u'\\') return path;
  return Joined(folder, path);
}

// Compared against upper-cased text, so these names match in any case.
bool IsSystemAccount(const std::u16string& upper) {
  return upper == u"SYSTEM" || upper == u"NT AUTHORITY\\SYSTEM" || upper == u"S-1-5-18" ||
         upper == u"LOCALSYSTEM";
}

// The account an account text names on the machine.
std::optional<SimTaskAccount> Lookup(SimMachine& machine, const std::u16string& text) {
  // Matching order is the system account, then the built-in groups, then each machine user. Every
  // comparison is made after trimming and upper-casing.
  const std::u16string upper = UpperCase(Trim(text));
  // The account keeps the caller's spelling as its text. Only the SID identifies it.
  if (IsSystemAccount(upper)) return SimTaskAccount{SimMachine::kSystemSid, text, false};
  for (const char16_t* group : {u"ADMINISTRATORS", u"BUILTIN\\ADMINISTRATORS", u"USERS",
                                u"BUILTIN\\USERS", u"EVERYONE", u"INTERACTIVE"})
    if (upper == group) return SimTaskAccount{u"", text, true};
  for (const SimUser& user : machine.Users()) {
    // A user without a domain is qualified by the computer name, so "HOST\NAME" matches as well as
    // "NAME" or the SID.
    const std::u16string domain = user.domain.empty() ? machine.computerName : user.domain;
    if (upper == UpperCase(user.name) || upper == UpperCase(domain + u"\\" + user.name) ||
        upper == UpperCase(user.sid))
      return SimTaskAccount{user.sid, text, false};
  }
  // RegisterTaskDefinition and StartTask turn nullopt into kNoneMapped. Start instead keeps the
  // task's own account.
  return std::nullopt;
}

}  // namespace

// --- The definition's values ---

std::optional<TaskValue> SimTaskDefinition::Value(const SimTaskProperties& properties,
                                                  const std::u16string& name) {
  // Keys are stored upper-cased, so the lookup upper-cases the name. The value is returned by
  // copy.
  const auto found = properties.find(UpperCase(name));
  if (found == properties.end()) return std::nullopt;
  return found->second;
}

std::u16string SimTaskDefinition::Text(const SimTaskProperties& properties,
                                       const std::u16string& name) {
  const auto value = Value(properties, name);
  // An absent property and a property of another kind both read as empty text.
  const auto* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
  return text == nullptr ? std::u16string() : *text;
}

std::int32_t SimTaskDefinition::Number(const SimTaskProperties& properties,
                                       const std::u16string& name, std::int32_t fallback) {
  const auto value = Value(properties, name);
  const auto* number = value ? std::get_if<std::int32_t>(&*value) : nullptr;
  // The fallback covers both an absent property and a property of another kind, as in Flag.
  return number == nullptr ? fallback : *number;
}

bool SimTaskDefinition::Flag(const SimTaskProperties& properties, const std::u16string& name,
                             bool fallback) {
  const auto value = Value(properties, name);
  const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
  return flag == nullptr ? fallback : *flag;
}

// --- The machine's store ---

SimTaskStore::SimTaskStore() { folders[u"\\"].path = u"\\"; }

SimTaskStore::Folder* SimTaskStore::FindFolder(const std::u16string& path) {
  // Any spelling finds the folder, because "\a\" and "\A" share the key "\A".
  const auto found = folders.find(FolderKey(path));
  return found == folders.end() ? nullptr : &found->second;
}

SimRegisteredTask* SimTaskStore::FindTask(const std::u16string& path) {
  // Splits at the last backslash: the part before is the folder, and the rest is the task name,
  // compared upper-cased. For "\T" the folder is the root. A path with no backslash finds nothing.
  const std::size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) return nullptr;
  Folder* folder = FindFolder(slash == 0 ? u"\\" : path.substr(0, slash));
  if (folder == nullptr) return nullptr;
  const auto found = folder->tasks.find(UpperCase(path.substr(slash + 1)));
  return found == folder->tasks.end() ? nullptr : &found->second;
}

std::vector<std::u16string> SimTaskStore::SubFolders(const std::u16string& path) const {
  const std::u16string key = FolderKey(path);
  // Trace with key "\A" and prefix "\A\": "\A\B" is listed, "\A\B\C" is not, and "\AB" is not,
  // because the prefix needs the backslash.
  const std::u16string prefix = key == u"\\" ? key : key + u"\\";
  std::vector<std::u16string> paths;
  for (const auto& [upper, folder] : folders) {
    if (upper == key || !StartsWith(upper, prefix)) continue;
    // Returns each folder's stored spelling, not its upper-cased key.
    if (upper.find(u'\\', prefix.size()) == std::u16string::npos) paths.push_back(folder.path);
  }
  return paths;
}

SimRegisteredTask& SimTaskStore::Put(SimRegisteredTask task) {
  // Creates every missing ancestor of the task's folder. A new folder takes the spelling seen
  // first, and an existing folder keeps its path.
  std::u16string levels;
  for (const std::u16string& level : Levels(task.folder)) {
    if (level.empty()) continue;
    levels += u"\\" + level;
    Folder& folder = folders[FolderKey(levels)];
    if (folder.path.empty()) folder.path = levels;
  }
  // An empty or root folder gives no levels, so it is resolved here to the root entry.
  Folder& folder = folders[FolderKey(task.folder)];
  if (folder.path.empty()) folder.path = u"\\";
  // The task takes the folder's stored spelling, so Path() agrees with the store.
  task.folder = folder.path;
  const std::u16string key = UpperCase(task.name);
  // Replaces a task whose name differs only in case. The returned reference points into the store.
  return folder.tasks[key] = std::move(task);
}

std::vector<std::uint32_t> SimTaskStore::Start(SimMachine& machine, SimRegisteredTask& task,
                                               std::optional<std::uint32_t> sessionId,
                                               const std::u16string& user) {
  // A user given here overrides the registered account for this run only. A name Lookup cannot
  // find is ignored.
  SimTaskAccount account = task.account;
  if (!user.empty())
    if (const auto other = Lookup(machine, user)) account = *other;
  // A group's task runs as the user at the console.
  std::u16string sid = account.sid;
  // A group account, or an account without a SID, runs as the console user, or as the default user
  // when no one is at the console.
  if (account.group || sid.empty())
    sid = machine.consoleUserSid.empty() ? machine.defaultUserSid : machine.consoleUserSid;
  const bool system = sid == SimMachine::kSystemSid;
  const SimUser* owner = machine.FindUser(sid);
  const bool highest = SimTaskDefinition::Number(task.definition.principal, u"RUNLEVEL") == 1;

  // A host process is created for every start. Its user, elevation, session and environment are
  // set before the actions are launched through its port.
  SimProcess& host = machine.CreateProcess(
      machine.windowsFolders.systemDirectory + u"\\taskhostw.exe", u"taskhostw.exe");
  host.userSid = sid;
  // The system account is always elevated. Any other account is elevated only for an administrator
  // whose principal has RUNLEVEL 1.
  host.elevated = system || (owner != nullptr && owner->administrator && highest);
  // An explicit session wins. Otherwise the system account gets session 0 and any other account
  // gets the console session.
  host.sessionId = sessionId.value_or(system ? 0u : machine.consoleSessionId);
  if (owner != nullptr) host.environment = machine.UserEnvironment(*owner);

  std::vector<std::uint32_t> started;
  for (const SimTaskPart& action : task.definition.actions) {
    // Only type 0 actions launch anything. Actions of other types are skipped without a report.
    if (action.type != 0) continue;
    port::ProcessStart start;
    const std::u16string path = SimTaskDefinition::Text(action.properties, u"PATH");
    const std::u16string arguments = SimTaskDefinition::Text(action.properties, u"ARGUMENTS");
    // The path is always quoted, and the arguments follow after a space only when given. For
    // example, x.exe with /q gives "\"x.exe\" /q".
    start.commandLine = u"\"" + path + u"\"" + (arguments.empty() ? u"" : u" " + arguments);
    start.workingFolder = SimTaskDefinition::Text(action.properties, u"WORKINGDIRECTORY");
    // A failed launch is skipped without a report. The process handle is closed at once, because
    // only the process id is kept.
    if (const auto process = host.port().programs.CreateProcessW(start); process.ok()) {
      started.push_back(process.value.processId);
      (void)host.CloseHandle(process.value.process);
    }
  }
  // The host ends once the actions have launched. Processes that already exited are not recorded
  // as instances.
  host.Terminate(0);
  // Counts every start, including one that launched nothing.
  ++task.runs;
  for (const std::uint32_t pid : started) {
    const SimProcess* process = machine.FindProcess(pid);
    if (process != nullptr && process->running()) task.instances.push_back(pid);
  }
  // Returns every launched id, including ids of processes that already exited.
  return started;
}

void SimTaskStore::StopInstances(SimMachine& machine, SimRegisteredTask& task) {
  // Ends each instance that is still running with exit code 1. The list is cleared even when some
  // instances had already ended.
  for (const std::uint32_t pid : task.instances) {
    SimProcess* process = machine.FindProcess(pid);
    if (process != nullptr && process->running()) process->Terminate(1);
  }
  task.instances.clear();
}

void SimTaskStore::Fire(SimMachine& machine, std::int32_t triggerType,
                        const std::u16string& logonSid) {
  std::vector<std::u16string> due;
  // Formats the local time like a boundary without a zone, so the string comparison below orders
  // by time.
  const port::LocalTime now = machine.LocalTime();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  const std::u16string moment = FromUtf8(buffer);
  for (auto& [key, folder] : folders) {
    for (auto& [name, task] : folder.tasks) {
      // A disabled task never fires, whatever its triggers say. Unset ENABLED counts as enabled.
      if (!SimTaskDefinition::Flag(task.definition.settings, u"ENABLED", true)) continue;
      for (const SimTaskPart& trigger : task.definition.triggers) {
        if (trigger.type != triggerType ||
            !SimTaskDefinition::Flag(trigger.properties, u"ENABLED", true))
          continue;
        const std::u16string end = SimTaskDefinition::Text(trigger.properties, u"ENDBOUNDARY");
        // Compares only the first 19 characters of the end boundary, which drops any zone. An end
        // earlier than now skips the trigger, while an equal end still fires.
        if (!end.empty() && end.substr(0, 19) < moment) continue;
        const std::u16string user = SimTaskDefinition::Text(trigger.properties, u"USERID");
        // A type 9 trigger with a USERID fires only when that account's SID is the logon SID. A
        // name Lookup cannot find never fires.
        if (triggerType == 9 && !user.empty()) {
          const auto account = Lookup(machine, user);
          if (!account || account->sid != logonSid) continue;
        }
        due.push_back(task.Path());
        // One matching trigger is enough, so each task starts at most once per call.
        break;
      }
    }
  }
  // A task that runs may change the store: each is found again by its path.
  for (const std::u16string& path : due)
    if (SimRegisteredTask* task = FindTask(path)) (void)Start(machine, *task);
}

// The logon SID is empty because only type 9 compares it.
void SimTaskStore::FireBootTriggers(SimMachine& machine) { Fire(machine, 8, u""); }

void SimTaskStore::FireLogonTriggers(SimMachine& machine) {
  // With no one at the console, no logon trigger fires.
  if (machine.consoleUserSid.empty()) return;
  Fire(machine, 9, machine.consoleUserSid);
}

// --- A process's objects ---

SimTaskScheduler::Object* SimTaskScheduler::Find(TaskObject handle, std::optional<Kind> kind) {
  // When a kind is given it must match, so a handle of another kind is treated as missing.
  const auto found = objects_.find(handle);
  if (found == objects_.end() || (kind && found->second.kind != *kind)) return nullptr;
  return &found->second;
}

TaskObject SimTaskScheduler::Add(Object object) {
  // Each new handle is one past the previous one, so a released handle is not handed out again.
  const TaskObject handle = ++next_;
  objects_.emplace(handle, std::move(object));
  return handle;
}

SimTaskProperties* SimTaskScheduler::PropertiesOf(Object& object) {
  // Part objects reach their definition through a shared pointer, and a trigger or action is
  // addressed by its index. Kinds without properties return null.
  SimTaskDefinition& d = *object.definition;
  switch (object.kind) {
    case Kind::kRegistrationInfo:
      return &d.registrationInfo;
    case Kind::kPrincipal:
      return &d.principal;
    case Kind::kSettings:
      return &d.settings;
    case Kind::kIdleSettings:
      return &d.idleSettings;
    case Kind::kNetworkSettings:
      return &d.networkSettings;
    case Kind::kTrigger:
      // The index is the position Create gave the part. Within this file parts are only appended,
      // so the index stays valid.
      return &d.triggers[object.index].properties;
    case Kind::kRepetition:
      return &d.triggers[object.index].repetition;
    case Kind::kAction:
      return &d.actions[object.index].properties;
    default:
      return nullptr;
  }
}

Result<TaskObject> SimTaskScheduler::CreateService() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskCreateService))
    return Result<TaskObject>::Failure(*error);
  // Before version 6.0 the scheduler service reports its class as not registered.
  if (!machine.IsAtLeast(6, 0)) return Result<TaskObject>::Failure(taskerr::kClassNotRegistered);
  return Result<TaskObject>::Success(Add(Object{Kind::kService}));
}

Status SimTaskScheduler::Connect(TaskObject service) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskConnect))
    return Status::Failure(*error);
  Object* object = Find(service, Kind::kService);
  if (object == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  // Only sets the connected mark, which NewTask and GetFolder require.
  object->connected = true;
  return Status::Success();
}

Result<TaskObject> SimTaskScheduler::NewTask(TaskObject service) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskNewTask))
    return Result<TaskObject>::Failure(*error);
  const Object* object = Find(service, Kind::kService);
  if (object == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  if (!object->connected) return Result<TaskObject>::Failure(taskerr::kServiceNotConnected);
  Object definition{Kind::kDefinition};
  // Every handle derived from this definition shares it. Registration copies it into the store.
  definition.definition = std::make_shared<SimTaskDefinition>();
  return Result<TaskObject>::Success(Add(std::move(definition)));
}

Result<TaskObject> SimTaskScheduler::GetFolder(TaskObject service, const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskGetFolder))
    return Result<TaskObject>::Failure(*error);
  const Object* object = Find(service, Kind::kService);
  if (object == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  if (!object->connected) return Result<TaskObject>::Failure(taskerr::kServiceNotConnected);
  const SimTaskStore::Folder* folder = machine.taskStore.FindFolder(path);
  // Windows 8 and later report a missing folder as a path not found, Vista and 7 as a file.
  if (folder == nullptr)
    return Result<TaskObject>::Failure(machine.IsAtLeast(6, 2) ? taskerr::kPathNotFound
                                                               : taskerr::kFileNotFound);
  Object result{Kind::kFolder};
  // The handle keeps the folder's stored spelling, not the caller's.
  result.path = folder->path;
  return Result<TaskObject>::Success(Add(std::move(result)));
}

Result<TaskObject> SimTaskScheduler::GetObject(TaskObject handle, const std::u16string& name) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskGetObject))
    return Result<TaskObject>::Failure(*error);
  Object* object = Find(handle);
  if (object == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  // The sub-objects available depend on the parent's kind: five for a definition, two for
  // settings, and the repetition for a trigger. Any other request gives kUnknownName.
  const std::u16string upper = UpperCase(name);
  static constexpr std::pair<std::u16string_view, Kind> kOfDefinition[] = {
      {u"REGISTRATIONINFO", Kind::kRegistrationInfo},
      {u"PRINCIPAL", Kind::kPrincipal},
      {u"SETTINGS", Kind::kSettings},
      {u"TRIGGERS", Kind::kTriggers},
      {u"ACTIONS", Kind::kActions}};
  std::optional<Kind> kind;
  if (object->kind == Kind::kDefinition) {
    for (const auto& [property, partKind] : kOfDefinition)
      if (upper == property) kind = partKind;
  } else if (object->kind == Kind::kSettings) {
    if (upper == u"IDLESETTINGS") kind = Kind::kIdleSettings;
    if (upper == u"NETWORKSETTINGS") kind = Kind::kNetworkSettings;
  } else if (object->kind == Kind::kTrigger && upper == u"REPETITION") {
    kind = Kind::kRepetition;
  }
  if (!kind) return Result<TaskObject>::Failure(taskerr::kUnknownName);
  Object part{*kind};
  // The part shares the parent's definition and index, so puts through it change that same
  // definition, trigger or action.
  part.definition = object->definition;
  part.index = object->index;
  return Result<TaskObject>::Success(Add(std::move(part)));
}

Status SimTaskScheduler::PutProperty(TaskObject handle, const std::u16string& name,
                                     const TaskValue& value) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskPutProperty))
    return Status::Failure(*error);
  Object* object = Find(handle);
  // A missing handle and an object without properties both give kUnknownName.
  SimTaskProperties* properties = object == nullptr ? nullptr : PropertiesOf(*object);
  if (properties == nullptr) return Status::Failure(taskerr::kUnknownName);
  const std::u16string upper = UpperCase(name);
  std::uint32_t refused = taskerr::kUnknownName;
  switch (object->kind) {
    case Kind::kRegistrationInfo:
      refused = Check(kRegistrationInfo, upper, value);
      break;
    case Kind::kPrincipal:
      refused = Check(kPrincipal, upper, value);
      break;
    case Kind::kSettings:
      refused = Check(kSettings, upper, value);
      break;
    case Kind::kIdleSettings:
      refused = Check(kIdleSettings, upper, value);
      break;
    case Kind::kNetworkSettings:
      refused = Check(kNetworkSettings, upper, value);
      break;
    case Kind::kRepetition:
      refused = Check(kRepetition, upper, value);
      break;
    case Kind::kTrigger: {
      // Common trigger names are checked first. Only an unknown name falls through to the type's
      // own list, so a kind mismatch on a common name is final.
      refused = Check(kTriggerCommon, upper, value);
      if (refused == taskerr::kUnknownName) {
        const auto own = TriggerProperties(object->definition->triggers[object->index].type);
        refused = Check(own, upper, value);
      }
      break;
    }
    case Kind::kAction:
      refused =
          Check(ActionProperties(object->definition->actions[object->index].type), upper, value);
      break;
    default:
      break;
  }
  // Only an accepted value is stored, under the upper-cased name. Putting the same name again
  // replaces the value.
  if (refused != 0) return Status::Failure(refused);
  (*properties)[upper] = value;
  return Status::Success();
}

Result<TaskValue> SimTaskScheduler::GetProperty(TaskObject handle, const std::u16string& name) {
  Object* object = Find(handle);
  // A registered-task handle is looked up by path each time, so a deleted task gives
  // kFileNotFound. Such a handle exposes only NAME and PATH.
  if (object != nullptr && object->kind == Kind::kRegisteredTask) {
    SimRegisteredTask* task = process_.machine().taskStore.FindTask(object->path);
    if (task == nullptr) return Result<TaskValue>::Failure(taskerr::kFileNotFound);
    const std::u16string upper = UpperCase(name);
    if (upper == u"NAME") return Result<TaskValue>::Success(task->name);
    if (upper == u"PATH") return Result<TaskValue>::Success(task->Path());
    return Result<TaskValue>::Failure(taskerr::kUnknownName);
  }
  SimTaskProperties* properties = object == nullptr ? nullptr : PropertiesOf(*object);
  if (properties == nullptr) return Result<TaskValue>::Failure(taskerr::kUnknownName);
  const auto found = properties->find(UpperCase(name));
  if (found == properties->end()) return Result<TaskValue>::Failure(taskerr::kUnknownName);
  return Result<TaskValue>::Success(found->second);
}

Result<TaskObject> SimTaskScheduler::Create(TaskObject collection, std::int32_t type) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskCreate))
    return Result<TaskObject>::Failure(*error);
  Object* object = Find(collection);
  // Only a trigger or action collection can create members.
  if (object == nullptr || (object->kind != Kind::kTriggers && object->kind != Kind::kActions))
    return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  const bool trigger = object->kind == Kind::kTriggers;
  if (trigger ? !IsTriggerType(type) : !IsActionType(type))
    return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  auto& parts = trigger ? object->definition->triggers : object->definition->actions;
  // The new part starts with no properties. Its handle addresses it by its position in the list.
  parts.push_back(SimTaskPart{type, {}, {}});
  Object member{trigger ? Kind::kTrigger : Kind::kAction};
  member.definition = object->definition;
  member.index = parts.size() - 1;
  return Result<TaskObject>::Success(Add(std::move(member)));
}

Result<TaskObject> SimTaskScheduler::CreateFolder(TaskObject handle, const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskCreateFolder))
    return Result<TaskObject>::Failure(*error);
  const Object* folder = Find(handle, Kind::kFolder);
  // A path that Trim empties is refused.
  if (folder == nullptr || Trim(path).empty())
    return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  // The path is taken relative to the handle's folder unless it starts with "\".
  const std::u16string full = Resolve(folder->path, path);
  if (machine.taskStore.FindFolder(full) != nullptr)
    return Result<TaskObject>::Failure(taskerr::kAlreadyExists);
  // Existence is checked first, so an existing folder gives kAlreadyExists even to an unelevated
  // caller. Since version 6.0, only an elevated process may create folders.
  if (!process_.elevated && machine.IsAtLeast(6, 0))
    return Result<TaskObject>::Failure(taskerr::kAccessDenied);
  // Creates every missing level and keeps existing spellings, the same way Put does.
  std::u16string levels;
  for (const std::u16string& level : Levels(full)) {
    if (level.empty()) continue;
    levels += u"\\" + level;
    SimTaskStore::Folder& made = machine.taskStore.folders[FolderKey(levels)];
    if (made.path.empty()) made.path = levels;
  }
  Object result{Kind::kFolder};
  // Cannot be null, because the loop above just made every level of the path.
  result.path = machine.taskStore.FindFolder(full)->path;
  return Result<TaskObject>::Success(Add(std::move(result)));
}

Result<TaskObject> SimTaskScheduler::RegisterTaskDefinition(
    TaskObject handle, const std::u16string& path, TaskObject definitionHandle, std::int32_t flags,
    const std::optional<std::u16string>& userId, const std::optional<std::u16string>& password,
    std::int32_t logonType, const std::optional<std::u16string>& /*sddl*/) {
  SimMachine& machine = process_.machine();
  using R = Result<TaskObject>;
  if (const auto error = machine.Faults().Take(SimCall::TaskRegisterTaskDefinition))
    return R::Failure(*error);
  const Object* folderObject = Find(handle, Kind::kFolder);
  const Object* definition = Find(definitionHandle, Kind::kDefinition);
  // The name must be a single level without a backslash. Flags may hold only
  // port::kTaskCreateOrUpdate bits, and the logon type must lie between 0 and 6.
  if (folderObject == nullptr || definition == nullptr || Trim(path).empty() ||
      path.find(u'\\') != std::u16string::npos || logonType < 0 || logonType > 6 ||
      (flags & ~port::kTaskCreateOrUpdate) != 0)
    return R::Failure(taskerr::kInvalidArgument);
  SimTaskStore::Folder* folder = machine.taskStore.FindFolder(folderObject->path);
  if (folder == nullptr) return R::Failure(taskerr::kFileNotFound);
  const bool exists = folder->tasks.contains(UpperCase(path));
  // Without the update bit (4), an existing task of the same name in any case is refused.
  if (exists && (flags & 4) == 0) return R::Failure(taskerr::kAlreadyExists);
  // No flag at all creates, as TASK_CREATE does; TASK_UPDATE alone needs the task.
  if (!exists && flags == 4) return R::Failure(taskerr::kFileNotFound);
  // Validation runs after the name and flag checks, so a name clash is reported before a bad
  // value.
  if (const std::uint32_t invalid = Validate(*definition->definition); invalid != 0)
    return R::Failure(invalid);

  // The account: the one passed, else the principal's group or user, else the caller.
  const SimTaskDefinition& d = *definition->definition;
  // An empty passed user counts as none. When no text is found at all, the task keeps the calling
  // process's SID.
  std::u16string accountText = userId.value_or(u"");
  if (accountText.empty()) accountText = SimTaskDefinition::Text(d.principal, u"GROUPID");
  if (accountText.empty()) accountText = SimTaskDefinition::Text(d.principal, u"USERID");
  SimTaskAccount account{process_.userSid, accountText, false};
  if (!accountText.empty()) {
    const auto found = Lookup(machine, accountText);
    if (!found) return R::Failure(taskerr::kNoneMapped);
    account = *found;
  }
  // Only an elevated administrator registers for the system account, for another user or
  // with the highest run level.
  const SimUser* caller = machine.FindUser(process_.userSid);
  // The system account counts as an administrator. Any other caller counts only as an elevated
  // member of the administrators.
  const bool administrator = process_.userSid == SimMachine::kSystemSid ||
                             (caller != nullptr && caller->administrator && process_.elevated);
  // A group is never another account, so a group task needs an administrator only when it asks for
  // RUNLEVEL 1.
  const bool otherAccount = !account.group && account.sid != process_.userSid;
  const bool highest = SimTaskDefinition::Number(d.principal, u"RUNLEVEL") == 1;
  if (!administrator && (otherAccount || highest)) return R::Failure(taskerr::kAccessDenied);
  // Logon types 1 and 6 for another user's account need a non-empty password. The password's value
  // itself is not checked.
  if ((logonType == 1 || logonType == 6) && !account.group && otherAccount &&
      password.value_or(u"").empty())
    return R::Failure(kLogonFailure);

  SimRegisteredTask task;
  task.folder = folder->path;
  // Stored under the trimmed name, replacing any task whose name differs only in case.
  task.name = Trim(path);
  // The store gets a copy, so later puts through the definition handle do not change the
  // registered task.
  task.definition = d;
  task.account = account;
  task.logonType = logonType;
  // Unlike Put, this writes only into the existing folder and creates no ancestors.
  folder->tasks[UpperCase(task.name)] = std::move(task);
  Object result{Kind::kRegisteredTask};
  result.path = Joined(folder->path, Trim(path));
  return R::Success(Add(std::move(result)));
}

Result<TaskObject> SimTaskScheduler::GetTask(TaskObject handle, const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskGetTask))
    return Result<TaskObject>::Failure(*error);
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  // The path is resolved against the handle's folder, so a path starting with "\" reaches any
  // folder.
  const SimRegisteredTask* task = machine.taskStore.FindTask(Resolve(folder->path, path));
  if (task == nullptr) return Result<TaskObject>::Failure(taskerr::kFileNotFound);
  Object result{Kind::kRegisteredTask};
  result.path = task->Path();
  return Result<TaskObject>::Success(Add(std::move(result)));
}

Result<std::vector<std::u16string>> SimTaskScheduler::GetTasks(TaskObject handle,
                                                               std::int32_t flags) {
  using R = Result<std::vector<std::u16string>>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskGetTasks)) return R::Failure(*error);
  const Object* folderObject = Find(handle, Kind::kFolder);
  if (folderObject == nullptr) return R::Failure(taskerr::kInvalidArgument);
  const SimTaskStore::Folder* folder = machine.taskStore.FindFolder(folderObject->path);
  if (folder == nullptr) return R::Failure(taskerr::kFileNotFound);
  std::vector<std::u16string> names;
  // Hidden tasks are listed only when kTaskEnumHidden is set.
  for (const auto& [key, task] : folder->tasks)
    if ((flags & port::kTaskEnumHidden) != 0 || !task.Hidden()) names.push_back(task.name);
  return R::Success(std::move(names));
}

Result<std::vector<std::u16string>> SimTaskScheduler::GetFolders(TaskObject handle) {
  using R = Result<std::vector<std::u16string>>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskGetFolders)) return R::Failure(*error);
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return R::Failure(taskerr::kInvalidArgument);
  if (machine.taskStore.FindFolder(folder->path) == nullptr)
    return R::Failure(taskerr::kFileNotFound);
  // Lists direct subfolders only, using their stored spellings.
  return R::Success(machine.taskStore.SubFolders(folder->path));
}

Status SimTaskScheduler::DeleteTask(TaskObject handle, const std::u16string& name) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskDeleteTask))
    return Status::Failure(*error);
  const Object* folderObject = Find(handle, Kind::kFolder);
  if (folderObject == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  SimTaskStore::Folder* folder = machine.taskStore.FindFolder(folderObject->path);
  const auto found =
      folder == nullptr ? decltype(folder->tasks)::iterator() : folder->tasks.find(UpperCase(name));
  if (folder == nullptr || found == folder->tasks.end())
    return Status::Failure(taskerr::kFileNotFound);
  const SimUser* caller = machine.FindUser(process_.userSid);
  const bool administrator = process_.userSid == SimMachine::kSystemSid ||
                             (caller != nullptr && caller->administrator && process_.elevated);
  // A non-administrator may delete only a task registered for their own SID.
  if (!administrator && found->second.account.sid != process_.userSid)
    return Status::Failure(taskerr::kAccessDenied);
  folder->tasks.erase(found);
  return Status::Success();
}

Status SimTaskScheduler::DeleteFolder(TaskObject handle, const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskDeleteFolder))
    return Status::Failure(*error);
  const Object* folderObject = Find(handle, Kind::kFolder);
  if (folderObject == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  const std::u16string full = Resolve(folderObject->path, path);
  const std::u16string key = FolderKey(full);
  // The root cannot be deleted.
  if (key == u"\\") return Status::Failure(taskerr::kInvalidArgument);
  SimTaskStore::Folder* folder = machine.taskStore.FindFolder(full);
  if (folder == nullptr) return Status::Failure(taskerr::kFileNotFound);
  // Emptiness is checked before rights, so an unelevated caller still gets kDirectoryNotEmpty for
  // a non-empty folder.
  if (!folder->tasks.empty() || !machine.taskStore.SubFolders(full).empty())
    return Status::Failure(kDirectoryNotEmpty);
  if (!process_.elevated) return Status::Failure(taskerr::kAccessDenied);
  // Erases by key, so any spelling of the path removes the folder.
  machine.taskStore.folders.erase(key);
  return Status::Success();
}

Status SimTaskScheduler::Run(TaskObject handle, const std::u16string& /*parameters*/) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskRun))
    return Status::Failure(*error);
  // Parameters are ignored, and no session or user override is requested.
  return StartTask(handle, 0, 0, u"");
}

Status SimTaskScheduler::RunEx(TaskObject handle, const std::u16string& /*parameters*/,
                               std::int32_t flags, std::int32_t sessionId,
                               const std::u16string& user) {
  if (const auto error = process_.machine().Faults().Take(SimCall::TaskRunEx))
    return Status::Failure(*error);
  return StartTask(handle, flags, sessionId, user);
}

Status SimTaskScheduler::StartTask(TaskObject handle, std::int32_t flags, std::int32_t sessionId,
                                   const std::u16string& user) {
  SimMachine& machine = process_.machine();
  const Object* object = Find(handle, Kind::kRegisteredTask);
  if (object == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  SimRegisteredTask* task = machine.taskStore.FindTask(object->path);
  if (task == nullptr) return Status::Failure(taskerr::kFileNotFound);
  const SimTaskDefinition& d = task->definition;
  // A disabled task, or one that refuses demand starts, gives kTaskDisabled. Both settings count
  // as true when unset.
  if (!SimTaskDefinition::Flag(d.settings, u"ENABLED", true) ||
      !SimTaskDefinition::Flag(d.settings, u"ALLOWDEMANDSTART", true))
    return Status::Failure(kTaskDisabled);
  // A user override that Lookup cannot find is refused here, although Start alone would ignore it.
  if (!user.empty() && !Lookup(machine, user)) return Status::Failure(taskerr::kNoneMapped);
  std::optional<std::uint32_t> session;
  // The session id is used only when the flag asks for it. Otherwise Start picks the session from
  // the account.
  if ((flags & port::kTaskRunUseSessionId) != 0) session = static_cast<std::uint32_t>(sessionId);
  (void)machine.taskStore.Start(machine, *task, session, user);
  return Status::Success();
}

Status SimTaskScheduler::Stop(TaskObject handle) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TaskStop)) return Status::Failure(*error);
  const Object* object = Find(handle, Kind::kRegisteredTask);
  if (object == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  SimRegisteredTask* task = machine.taskStore.FindTask(object->path);
  if (task == nullptr) return Status::Failure(taskerr::kFileNotFound);
  // Ends only the instances that Start recorded as running.
  machine.taskStore.StopInstances(machine, *task);
  return Status::Success();
}

// Drops only this handle. A shared definition lives on while other handles hold it, and the store
// is not touched.
void SimTaskScheduler::Release(TaskObject object) { objects_.erase(object); }

}  // namespace qoz::sim
