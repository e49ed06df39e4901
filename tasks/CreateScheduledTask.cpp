/*
 * Builds a Task Scheduler definition from a TaskCreateItem and registers it through
 * port::TaskScheduler. CreateScheduledTask opens a TaskConnection and asks for a new definition.
 * It then fills the definition in a fixed order: registration info, principal, settings, trigger,
 * action. All of these go through one Calls object, which turns every refused call into a raised
 * mark instead of stopping. Property refusals and registration failures go into two separate
 * marks, so the result can tell a partly built but registered task from one that was not
 * registered. RegisterOnce does the registration and the check that the task can be found
 * afterwards, and it may run twice.
 */
#include "tasks/CreateScheduledTask.h"

#include <optional>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"
#include "tasks/TaskConnection.h"

namespace qoz {
namespace {

using port::TaskObject;
using port::TaskValue;

// Trigger and action types.
constexpr std::int32_t kTimeTrigger = 1;
// Trigger types as carried in TriggerType; PutTrigger also accepts 2, 3 and 6 as bare numbers.
constexpr std::int32_t kMonthlyTrigger = 4;
constexpr std::int32_t kMonthlyDowTrigger = 5;
constexpr std::int32_t kBootTrigger = 8;
constexpr std::int32_t kLogonTrigger = 9;
constexpr std::int32_t kSessionStateTrigger = 11;
// Action types; PutAction ignores every other ActionType.
constexpr std::int32_t kExecAction = 0;
constexpr std::int32_t kEmailAction = 6;
constexpr std::int32_t kMessageAction = 7;

// "yyyymmdd-hhnn" of the local time: the identifiers of the principal and the trigger.
std::u16string TimeStamp(const port::LocalTime& now) {
  // Writes exactly `width` digits from the right and pads with zeros, dropping higher digits: a
  // month of 3 gives "03", a year of 12345 gives "2345".
  auto digits = [](unsigned value, int width) {
    std::u16string text(static_cast<std::size_t>(width), u'0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
      text[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    return text;
  };
  // The principal Id ("P" + stamp) and the trigger Id ("T" + stamp) carry the same minute.
  return digits(now.year, 4) + digits(now.month, 2) + digits(now.day, 2) + u"-" +
         digits(now.hour, 2) + digits(now.minute, 2);
}

// The folder of an action's program: a three-letter extension followed by a blank ends the
// program; the folder is the text before the backslash in front of the file name. A program
// without a folder part has none (the working folder is then left unset).
std::optional<std::u16string> ProgramFolder(const std::u16string& program) {
  // Example: in "C:\Tools\app.exe /x" the first dot is followed three characters later by a blank,
  // so cut becomes "C:\Tools\app.exe". The name is "app.exe", found at index 9, and the folder is
  // the 8 characters before it, "C:\Tools".
  std::u16string cut = program;
  // Only the first dot counts; without a blank four characters after it, the whole text is taken
  // as the program.
  const std::size_t dot = program.find(u'.');
  if (dot != std::u16string::npos && dot + 4 < program.size() && program[dot + 4] == u' ')
    cut = program.substr(0, dot + 4);
  const std::size_t slash = cut.rfind(u'\\');
  const std::u16string name = slash == std::u16string::npos ? cut : cut.substr(slash + 1);
  // The folder ends one character before the first occurrence of the name in the full text; at > 1
  // needs at least two characters before that backslash.
  const std::size_t at = name.empty() ? std::u16string::npos : program.find(name);
  if (at != std::u16string::npos && at > 1) return program.substr(0, at - 1);
  // A bare name such as "app.exe" yields no folder.
  if (slash == std::u16string::npos) return std::nullopt;
  return cut;
}

// Builds the definition through the port: every call is made in turn, and each failure
// raises the mark it was built with.
class Calls {
 public:
  // The mark is held by pointer so that MarkInto can send later failures to another flag; every
  // flag given must outlive all calls made through this object.
  Calls(port::TaskScheduler& tasks, bool& failed) : tasks_(tasks), failed_(&failed) {}
  // CreateScheduledTask switches the mark before registering, so a refused RunLevel change for the
  // retry counts as a registration failure.
  void MarkInto(bool& failed) { failed_ = &failed; }

  // A zero parent, itself the trace of an earlier failure, raises the mark again and yields an
  // empty owner without calling the port, so one failure runs quietly down a whole subtree.
  ScopedTaskObject Object(TaskObject parent, const char16_t* name) {
    return Checked(parent == 0 ? std::nullopt : std::optional(tasks_.GetObject(parent, name)));
  }
  ScopedTaskObject Create(TaskObject collection, std::int32_t type) {
    return Checked(collection == 0 ? std::nullopt : std::optional(tasks_.Create(collection, type)));
  }
  void Put(TaskObject object, const char16_t* name, TaskValue value) {
    // A zero object counts as a refusal too, so every property of a missing parent raises the
    // mark.
    if (object == 0 || !tasks_.PutProperty(object, name, value).ok()) *failed_ = true;
  }
  void PutText(TaskObject object, const char16_t* name, const std::u16string& value) {
    Put(object, name, value);
  }
  void PutNumber(TaskObject object, const char16_t* name, std::int32_t value) {
    Put(object, name, value);
  }
  void PutFlag(TaskObject object, const char16_t* name, bool value) { Put(object, name, value); }
  void Fail() { *failed_ = true; }

 private:
  // An empty optional means the parent was zero; that or a failed Result gives an owner of object
  // 0.
  ScopedTaskObject Checked(const std::optional<Result<TaskObject>>& result) {
    if (!result || !result->ok()) {
      *failed_ = true;
      return ScopedTaskObject(tasks_, 0);
    }
    return ScopedTaskObject(tasks_, result->value);
  }

  port::TaskScheduler& tasks_;
  // Points at whichever flag MarkInto chose last; starts as the one given to the constructor.
  bool* failed_;
};

// Both properties go on the RegistrationInfo child; if it cannot be fetched, both puts raise the
// mark.
void PutRegistrationInfo(Calls& calls, TaskObject definition, const TaskCreateItem& item,
                         const std::u16string& ownName) {
  ScopedTaskObject info = calls.Object(definition, u"RegistrationInfo");
  calls.PutText(info.get(), u"Description", item.TaskDesc);
  calls.PutText(info.get(), u"Author", item.TaskAuthor.empty() ? ownName : item.TaskAuthor);
}

// The caller fetches the principal and keeps it, so that CreateScheduledTask can change its
// RunLevel again for the retry.
void PutPrincipal(Calls& calls, TaskObject principal, const TaskCreateItem& item,
                  const std::u16string& stamp) {
  calls.PutText(principal, u"Id", u"P" + stamp);
  calls.PutText(principal, u"DisplayName", item.TaskName);
  // GroupId wins: UserId is written only when no GroupId is given, the same choice RegisterOnce
  // makes for the account.
  if (!item.GroupId.empty()) calls.PutText(principal, u"GroupId", item.GroupId);
  if (!item.UserId.empty() && item.GroupId.empty())
    calls.PutText(principal, u"UserId", item.UserId);
  calls.PutNumber(principal, u"LogonType", item.LogonType);
  // RunLevel is written only for elevated items; otherwise this function leaves it unset.
  if (item.RunElevated) calls.PutNumber(principal, u"RunLevel", 1);
}

// Most settings are written from the item unconditionally; ExecutionTimeLimit only when given, and
// NetworkSettings only when RunOnlyIfNetworkAvail is set.
void PutSettings(Calls& calls, TaskObject definition, const TaskCreateItem& item) {
  ScopedTaskObject settings = calls.Object(definition, u"Settings");
  const TaskObject s = settings.get();
  calls.PutFlag(s, u"Enabled", true);
  calls.PutFlag(s, u"StartWhenAvailable", item.StartWhenAvailable);
  calls.PutFlag(s, u"AllowDemandStart", true);
  calls.PutText(s, u"DeleteExpiredTaskAfter", item.DeleteExpiredTaskAfter);
  if (!item.ExecutionTimeLimit.empty())
    calls.PutText(s, u"ExecutionTimeLimit", item.ExecutionTimeLimit);
  calls.PutFlag(s, u"WakeToRun", item.WakeToRun);
  calls.PutNumber(s, u"Priority", item.Priority != 0 ? item.Priority : 7);
  calls.PutFlag(s, u"DisallowStartIfOnBatteries", item.NoBatteryStart);
  calls.PutFlag(s, u"StopIfGoingOnBatteries", item.StopIfGoingOnBattery);
  // Inverted: the item names the blocking, the property names the permission.
  calls.PutFlag(s, u"AllowHardTerminate", !item.BlockHardTerminate);
  calls.PutFlag(s, u"Hidden", item.Hidden);
  calls.PutNumber(s, u"Compatibility", 2);
  calls.PutFlag(s, u"RunOnlyIfIdle", item.RunOnlyIfIdle);
  {
    // The block scope releases the idle settings object before the remaining settings are written.
    ScopedTaskObject idle = calls.Object(s, u"IdleSettings");
    calls.PutText(idle.get(), u"IdleDuration", item.IdleDuration);
    calls.PutText(idle.get(), u"WaitTimeout", item.IdleWaitTimeout);
    calls.PutFlag(idle.get(), u"StopOnIdleEnd", item.StopOnIdleEnd);
    calls.PutFlag(idle.get(), u"RestartOnIdle", item.RestartOnIdle);
  }
  calls.PutNumber(s, u"MultipleInstances", item.MultipleInstances);
  calls.PutNumber(s, u"RestartCount", item.RestartCount);
  calls.PutText(s, u"RestartInterval", item.RestartInterval);
  calls.PutFlag(s, u"RunOnlyIfNetworkAvailable", item.RunOnlyIfNetworkAvail);
  if (item.RunOnlyIfNetworkAvail) {
    ScopedTaskObject network = calls.Object(s, u"NetworkSettings");
    if (!item.NetworkId.empty()) calls.PutText(network.get(), u"Id", item.NetworkId);
    if (!item.NetworkName.empty()) calls.PutText(network.get(), u"Name", item.NetworkName);
  }
}

void PutTrigger(Calls& calls, TaskObject definition, const TaskCreateItem& item,
                const std::u16string& stamp) {
  const std::int32_t type = item.TriggerType;
  // Accepted types are 1 to 6, boot, logon and session state change; any other type adds no
  // trigger, and the definition goes on to registration without one.
  const bool known = (type >= 1 && type <= 6) || type == kBootTrigger || type == kLogonTrigger ||
                     type == kSessionStateTrigger;
  if (!known) return;
  ScopedTaskObject triggers = calls.Object(definition, u"Triggers");
  ScopedTaskObject created = calls.Create(triggers.get(), type);
  const TaskObject t = created.get();
  // Type-specific properties first; the common ones below are then added for every accepted type.
  switch (type) {
    case kTimeTrigger:
      // A time trigger gets StartBoundary even when the item's start time is empty.
      calls.PutText(t, u"StartBoundary", item.TriggerStartTime);
      break;
    case 2:
      calls.PutNumber(t, u"DaysInterval",
                      item.TriggerDaysInterval != 0 ? item.TriggerDaysInterval : 1);
      break;
    case 3:
      calls.PutNumber(t, u"WeeksInterval",
                      item.TriggerWeeksInterval != 0 ? item.TriggerWeeksInterval : 1);
      calls.PutNumber(t, u"DaysOfWeek", item.TriggerDaysOfWeek);
      break;
    case kMonthlyTrigger:
      calls.PutNumber(t, u"DaysOfMonth", item.TriggerDaysOfMonth);
      calls.PutNumber(t, u"MonthsOfYear",
                      item.TriggerMonthsOfYear != 0 ? item.TriggerMonthsOfYear : 4095);
      calls.PutFlag(t, u"RunOnLastDayOfMonth", item.TriggerRunOnLastDayOfMonth);
      break;
    case kMonthlyDowTrigger:
      calls.PutNumber(t, u"DaysOfWeek", item.TriggerDaysOfWeek);
      // Unlike the monthly trigger, a zero MonthsOfYear is written as it stands here.
      calls.PutNumber(t, u"MonthsOfYear", item.TriggerMonthsOfYear);
      calls.PutNumber(t, u"WeeksOfMonth", item.TriggerWeeksOfMonth);
      calls.PutFlag(t, u"RunOnLastWeekOfMonth", item.TriggerRunOnLastWeekOfMonth);
      break;
    case kBootTrigger:
    case kLogonTrigger:
    case kSessionStateTrigger:
      if (!item.TriggerDelay.empty()) calls.PutText(t, u"Delay", item.TriggerDelay);
      // Boot triggers take no user; logon and session state triggers take one when it is given.
      if (type != kBootTrigger && !item.TriggerUserId.empty())
        calls.PutText(t, u"UserId", item.TriggerUserId);
      if (type == kSessionStateTrigger) calls.PutNumber(t, u"StateChange", item.TriggerStateChange);
      break;
    default:  // idle: no delay
      break;
  }
  // For the time trigger, a non-empty start time is written to StartBoundary a second time here.
  if (!item.TriggerStartTime.empty()) calls.PutText(t, u"StartBoundary", item.TriggerStartTime);
  if (!item.TriggerStopTime.empty()) calls.PutText(t, u"EndBoundary", item.TriggerStopTime);
  if (!item.ExecutionTimeLimit.empty())
    calls.PutText(t, u"ExecutionTimeLimit", item.ExecutionTimeLimit);
  if (!item.TriggerRepeatInterval.empty()) {
    ScopedTaskObject repetition = calls.Object(t, u"Repetition");
    calls.PutText(repetition.get(), u"Duration", item.TriggerRepeatDuration);
    calls.PutText(repetition.get(), u"Interval", item.TriggerRepeatInterval);
    calls.PutFlag(repetition.get(), u"StopAtDurationEnd", item.TriggerRepeatStopAtDurationEnd);
  }
  // TriggerDelay becomes Delay for boot, logon and session state triggers and RandomDelay for
  // types 1 to 5; type 6 uses it for neither.
  if (!item.TriggerDelay.empty() && type >= kTimeTrigger && type <= kMonthlyDowTrigger)
    calls.PutText(t, u"RandomDelay", item.TriggerDelay);
  calls.PutText(t, u"Id", u"T" + stamp);
  calls.PutFlag(t, u"Enabled", true);
}

void PutAction(Calls& calls, TaskObject definition, const TaskCreateItem& item) {
  const std::int32_t type = item.ActionType;
  // Other action types, such as 5, add no action.
  if (type != kExecAction && type != kEmailAction && type != kMessageAction) return;
  ScopedTaskObject actions = calls.Object(definition, u"Actions");
  ScopedTaskObject created = calls.Create(actions.get(), type);
  const TaskObject a = created.get();
  if (type == kExecAction) {
    calls.PutText(a, u"Path", item.ActionExe);
    const std::u16string& folder = item.ActionExeWorkingDirectory;
    // With no working folder given, ProgramFolder derives it from the program path; "NODEFINE" in
    // any case leaves it unset.
    if (folder.empty()) {
      if (const auto programFolder = ProgramFolder(item.ActionExe))
        calls.PutText(a, u"WorkingDirectory", *programFolder);
    } else if (!EqualsIgnoringCase(folder, u"NODEFINE")) {
      calls.PutText(a, u"WorkingDirectory", folder);
    }
    if (!item.ActionExeArgs.empty()) calls.PutText(a, u"Arguments", item.ActionExeArgs);
  } else if (type == kMessageAction) {
    calls.PutText(a, u"MessageBody", item.ActionShowMsgText);
    calls.PutText(a, u"Title",
                  item.ActionShowMsgTitle.empty() ? item.TaskName : item.ActionShowMsgTitle);
  } else {
    calls.PutText(a, u"Server", item.ActionEmailServer);
    calls.PutText(a, u"From", item.ActionEmailFrom);
    calls.PutText(a, u"ReplyTo", item.ActionEmailReplyTo);
    calls.PutText(a, u"To", item.ActionEmailTo);
    calls.PutText(a, u"Subject", item.ActionEmailSubject);
    calls.PutText(a, u"Body", item.ActionEmailBody);
    // Attachments is written as a one-element list even when the attachment text is empty.
    calls.Put(a, u"Attachments", std::vector<std::u16string>{item.ActionEmailAttachment});
  }
}

// One registration pass: the folder, the registration by logon type, and the proof that the
// task exists. False when any of it failed.
bool RegisterOnce(TaskConnection& connection, TaskObject definition, const TaskCreateItem& item,
                  const std::u16string& folderPath) {
  port::TaskScheduler& tasks = connection.tasks();
  // The folder must exist already; CreateScheduledTask tries to create it before the first call,
  // and each call fetches it anew.
  ScopedTaskObject folder = connection.Folder(folderPath);
  if (!folder.ok()) return false;
  const std::u16string account = !item.GroupId.empty() ? item.GroupId : item.UserId;
  Result<TaskObject> registered = Result<TaskObject>::Failure(port::taskerr::kFail);
  // Logon types 0, 1, 4 and 6 pass account and password; 2 and 3 pass neither; 5 passes only the
  // account. Any other logon type fails without calling the service.
  switch (item.LogonType) {
    case 0:
    case 1:
    case 4:
    case 6:
      registered = tasks.RegisterTaskDefinition(folder.get(), item.TaskName, definition,
                                                port::kTaskCreateOrUpdate, account, item.Password,
                                                item.LogonType, std::nullopt);
      break;
    case 2:
    case 3:
      registered = tasks.RegisterTaskDefinition(folder.get(), item.TaskName, definition,
                                                port::kTaskCreateOrUpdate, std::nullopt,
                                                std::nullopt, item.LogonType, std::nullopt);
      break;
    case 5:
      registered = tasks.RegisterTaskDefinition(folder.get(), item.TaskName, definition,
                                                port::kTaskCreateOrUpdate, account, std::nullopt,
                                                item.LogonType, std::nullopt);
      break;
    default:
      return false;
  }
  if (!registered.ok()) return false;
  // The registered task object is only released; a separate lookup by name in the same folder then
  // proves that the task exists.
  tasks.Release(registered.value);
  const auto found = tasks.GetTask(folder.get(), item.TaskName);
  if (!found.ok()) return false;
  tasks.Release(found.value);
  return true;
}

}  // namespace

// Returns at once only when the connection fails; after that every step runs even when an earlier
// one failed, and the two marks alone decide the result.
std::int16_t CreateScheduledTask(RunContext& run, const TaskCreateItem& item) {
  port::TaskScheduler& tasks = run.port.tasks;
  // The clock is read once, so the principal and the trigger get the same stamp.
  const std::u16string stamp = TimeStamp(run.port.clock.GetLocalTime());
  // propertyFailed collects refusals while the definition is built; registrationFailed collects
  // them from the retry's RunLevel change on.
  bool propertyFailed = false;
  bool registrationFailed = false;
  Calls calls(tasks, propertyFailed);

  TaskConnection connection(tasks);
  if (!connection.ok()) return kTaskNotRegistered;
  ScopedTaskObject definition(tasks, 0);
  // If no definition can be made, the mark is raised and the definition stays 0; every following
  // put then fails too, and registration is refused below.
  if (const auto created = tasks.NewTask(connection.service()); created.ok())
    definition.reset(created.value);
  else
    calls.Fail();
  PutRegistrationInfo(calls, definition.get(), item, run.own.OwnBaseName);
  // Kept alive to the end so that the retry can lower RunLevel on the same principal.
  ScopedTaskObject principal = calls.Object(definition.get(), u"Principal");
  PutPrincipal(calls, principal.get(), item, stamp);
  PutSettings(calls, definition.get(), item);
  PutTrigger(calls, definition.get(), item, stamp);
  PutAction(calls, definition.get(), item);

  // An empty TaskFolder means the root "\", which is never created or deleted here.
  const std::u16string folder = item.TaskFolder.empty() ? u"\\" : item.TaskFolder;
  if (folder != u"\\") {
    // A folder that exists already is no failure.
    ScopedTaskObject root = connection.Root();
    // A failed root lookup or folder creation is passed over; RegisterOnce then fails if the
    // folder really is missing.
    if (root.ok())
      if (const auto made = tasks.CreateFolder(root.get(), folder); made.ok())
        tasks.Release(made.value);
  }
  // Captured before MarkInto, so the retry decision looks only at failures from building the
  // definition.
  const bool propertiesWhole = !propertyFailed;
  calls.MarkInto(registrationFailed);
  registrationFailed =
      definition.get() == 0 || !RegisterOnce(connection, definition.get(), item, folder);
  // Retries only when every property was accepted and the item both asked for the highest run
  // level and allows creating the task without it.
  if (registrationFailed && propertiesWhole && item.RunElevated && item.RunElevatedCreateAnyway) {
    registrationFailed = false;
    // RunLevel 0 undoes PutPrincipal's 1; a refusal here raises registrationFailed through
    // MarkInto, and the || then skips the second RegisterOnce.
    calls.PutNumber(principal.get(), u"RunLevel", 0);
    registrationFailed =
        registrationFailed || !RegisterOnce(connection, definition.get(), item, folder);
  }
  if (registrationFailed) {
    // Removes the folder levels deepest first and passes over failures, so one level that cannot
    // be deleted does not stop the ones above it.
    if (folder != u"\\") (void)DeleteTaskFolderLevels(connection, folder, false);
    return kTaskNotRegistered;
  }
  // A registered task is reported as partly registered when any property was refused while it was
  // built.
  return propertyFailed ? kTaskRegisteredPartly : kTaskRegistered;
}

}  // namespace qoz
