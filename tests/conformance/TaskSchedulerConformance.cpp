// port::TaskScheduler against the simulated machine and Windows: the service before and after
// Connect, a folder two levels deep, a definition built property by property (registration
// info, principal, settings, a logon trigger with a repetition, a program action), its
// registration, the folder's tasks with and without the hidden ones, its sub-folders, running
// the task, deleting the tasks and the folders, an e-mail action's attachments, and the names
// and values refused.
//
// Wine 8's Task Scheduler differs from Windows in places; each check names the gap where it
// expects Wine's answer instead of Windows'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/TaskScheduler.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

using port::TaskObject;
using port::TaskValue;
namespace taskerr = port::taskerr;

constexpr std::uint32_t kDirectoryNotEmpty = 0x80070091;  // ERROR_DIR_NOT_EMPTY
constexpr std::int32_t kLogonTrigger = 9;                 // TASK_TRIGGER_LOGON
constexpr std::int32_t kDailyTrigger = 2;                 // TASK_TRIGGER_DAILY
constexpr std::int32_t kExecAction = 0;                   // TASK_ACTION_EXEC
constexpr std::int32_t kEmailAction = 6;                  // TASK_ACTION_SEND_EMAIL
constexpr std::int32_t kInteractiveToken = 3;             // TASK_LOGON_INTERACTIVE_TOKEN

// The folders the tests make under the root, and the task names.
constexpr char16_t kTop[] = u"QozConformance";
constexpr char16_t kNested[] = u"QozConformance\\Level2";
constexpr char16_t kNestedPath[] = u"\\QozConformance\\Level2";

port::TaskScheduler& Tasks() { return Target().port->tasks; }

// A scheduler object released when the test is done with it.
class Owned {
 public:
  Owned() = default;
  explicit Owned(TaskObject object) : object_(object) {}
  ~Owned() {
    if (object_ != 0) Tasks().Release(object_);
  }
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, 0)) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  TaskObject get() const { return object_; }

 private:
  TaskObject object_ = 0;
};

// The object a call gave, owned; a failed call fails the test where it is checked.
Owned Take(const Result<TaskObject>& result) {
  EXPECT_TRUE(result.ok()) << std::hex << result.error;
  return Owned(result.ok() ? result.value : 0);
}

Owned ConnectedService() {
  Owned service = Take(Tasks().CreateService());
  EXPECT_TRUE(Tasks().Connect(service.get()).ok());
  return service;
}

// A text property's value; what went wrong in its place, for the failure message.
std::u16string TextOf(TaskObject object, const std::u16string& name) {
  const Result<TaskValue> value = Tasks().GetProperty(object, name);
  if (!value.ok()) {
    char error[32];
    std::snprintf(error, sizeof error, "<error 0x%08X>", static_cast<unsigned>(value.error));
    return FromUtf8(error);
  }
  const auto* text = std::get_if<std::u16string>(&value.value);
  return text == nullptr ? u"<not a text>" : *text;
}

std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

bool ContainsIgnoringCase(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::u16string& each) { return EqualsIgnoringCase(each, name); });
}

// Whatever an earlier, interrupted run left behind (under Wine the prefix outlives a run).
void RemoveLeftovers(TaskObject root) {
  for (const char16_t* task :
       {u"\\QozConformance\\Level2\\QozTask", u"\\QozConformance\\Level2\\QozHidden"})
    (void)Tasks().DeleteTask(root, task);
  (void)Tasks().DeleteFolder(root, kNested);
  (void)Tasks().DeleteFolder(root, kTop);
}

// Reads a file the probe wrote, once it is there.
std::optional<std::u16string> AwaitFile(const std::u16string& path) {
  Port& port = *Target().port;
  for (int attempt = 0; attempt < 200; ++attempt) {
    const Result<Handle> file = port.files.CreateFileW(
        path, port::kGenericRead, port::kFileShareRead, port::kOpenExisting, 0);
    if (file.ok()) {
      std::vector<std::uint8_t> bytes(4096);
      const Result<std::uint32_t> read = port.files.ReadFile(file.value, bytes.data(), 4096);
      (void)port.system.CloseHandle(file.value);
      if (read.ok() && read.value > 0) {
        bytes.resize(read.value);
        return FromUtf16LeBytes(bytes);
      }
    }
    port.clock.Sleep(50);
  }
  return std::nullopt;
}

TEST(TaskSchedulerConformance, AFolderIsRefusedBeforeConnect) {
  Owned service = Take(Tasks().CreateService());
  const Result<TaskObject> folder = Tasks().GetFolder(service.get(), u"\\");
  EXPECT_EQ(folder.error, taskerr::kServiceNotConnected);
  ASSERT_TRUE(Tasks().Connect(service.get()).ok());
  Owned root = Take(Tasks().GetFolder(service.get(), u"\\"));
  EXPECT_NE(root.get(), 0u);
}

TEST(TaskSchedulerConformance, AMissingFolderIsRefused) {
  Owned service = ConnectedService();
  // Windows 8 and later (the simulated machine is Windows 10) say the path is not found.
  const Result<TaskObject> missing =
      Tasks().GetFolder(service.get(), u"\\QozConformanceMissing\\Nowhere");
  EXPECT_EQ(missing.error, taskerr::kPathNotFound);
}

TEST(TaskSchedulerConformance, NamesAndValuesTheObjectsDoNotHaveAreRefused) {
  Owned service = ConnectedService();
  Owned definition = Take(Tasks().NewTask(service.get()));
  Owned settings = Take(Tasks().GetObject(definition.get(), u"Settings"));
  Owned actions = Take(Tasks().GetObject(definition.get(), u"Actions"));
  Owned action = Take(Tasks().Create(actions.get(), kExecAction));

  EXPECT_EQ(Tasks().GetObject(definition.get(), u"NoSuchPart").error, taskerr::kUnknownName);
  EXPECT_EQ(Tasks().GetObject(settings.get(), u"Principal").error, taskerr::kUnknownName);
  struct Refusal {
    TaskObject object;
    const char16_t* name;
    TaskValue value;
    std::uint32_t error;
  };
  const Refusal refusals[] = {
      {settings.get(), u"NoSuchSetting", true, taskerr::kUnknownName},
      {settings.get(), u"Hidden", std::u16string(u"yes"), taskerr::kTypeMismatch},
      {settings.get(), u"Priority", false, taskerr::kTypeMismatch},
      // An e-mail action's property on a program action.
      {action.get(), u"Subject", std::u16string(u"Hello"), taskerr::kUnknownName},
      {action.get(), u"Path", std::int32_t{1}, taskerr::kTypeMismatch},
  };
  for (const Refusal& refusal : refusals)
    EXPECT_EQ(Tasks().PutProperty(refusal.object, refusal.name, refusal.value).error, refusal.error)
        << ToUtf8(refusal.name);
  // Names are not case-sensitive.
  EXPECT_TRUE(Tasks().PutProperty(settings.get(), u"hIDDEN", false).ok());
  EXPECT_TRUE(Tasks().PutProperty(action.get(), u"path", std::u16string(u"C:\\x.exe")).ok());
  EXPECT_EQ(TextOf(action.get(), u"PATH"), u"C:\\x.exe");
}

TEST(TaskSchedulerConformance, AnEmailActionKeepsItsAttachments) {
  Owned service = ConnectedService();
  Owned definition = Take(Tasks().NewTask(service.get()));
  Owned actions = Take(Tasks().GetObject(definition.get(), u"Actions"));
  const Result<TaskObject> created = Tasks().Create(actions.get(), kEmailAction);
  // Wine's IActionCollection::Create makes only program actions and answers E_NOTIMPL.
  if (Target().wine) {
    EXPECT_EQ(created.error, taskerr::kNotImplemented);
    return;
  }
  Owned email = Take(created);
  const std::vector<std::u16string> attachments = {u"C:\\Logs\\a.txt", u"C:\\Logs\\b.txt"};
  EXPECT_TRUE(Tasks().PutProperty(email.get(), u"Attachments", attachments).ok());
  EXPECT_TRUE(Tasks().PutProperty(email.get(), u"Subject", std::u16string(u"Report")).ok());
  const Result<TaskValue> read = Tasks().GetProperty(email.get(), u"Attachments");
  ASSERT_TRUE(read.ok()) << std::hex << read.error;
  const auto* texts = std::get_if<std::vector<std::u16string>>(&read.value);
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(*texts, attachments);
  EXPECT_EQ(Tasks().PutProperty(email.get(), u"Attachments", std::u16string(u"C:\\a.txt")).error,
            taskerr::kTypeMismatch);
}

TEST(TaskSchedulerConformance, RegistersListsRunsAndDeletesATaskInANestedFolder) {
  const bool wine = Target().wine;
  Owned service = ConnectedService();
  Owned root = Take(Tasks().GetFolder(service.get(), u"\\"));
  RemoveLeftovers(root.get());

  // Both levels at once; the second time the folder exists.
  Owned nested = Take(Tasks().CreateFolder(root.get(), kNested));
  EXPECT_EQ(Tasks().CreateFolder(root.get(), kNested).error, taskerr::kAlreadyExists);
  Owned top = Take(Tasks().GetFolder(service.get(), u"\\QozConformance"));
  const auto rootFolders = Tasks().GetFolders(root.get());
  ASSERT_TRUE(rootFolders.ok()) << std::hex << rootFolders.error;
  EXPECT_TRUE(ContainsIgnoringCase(rootFolders.value, u"\\QozConformance"));
  const auto topFolders = Tasks().GetFolders(top.get());
  ASSERT_TRUE(topFolders.ok()) << std::hex << topFolders.error;
  EXPECT_EQ(topFolders.value, std::vector<std::u16string>{kNestedPath});

  Owned definition = Take(Tasks().NewTask(service.get()));
  Owned info = Take(Tasks().GetObject(definition.get(), u"RegistrationInfo"));
  EXPECT_TRUE(Tasks().PutProperty(info.get(), u"Description", std::u16string(u"Conformance")).ok());
  EXPECT_TRUE(Tasks().PutProperty(info.get(), u"Author", std::u16string(u"QOZ")).ok());
  EXPECT_EQ(TextOf(info.get(), u"Description"), u"Conformance");

  // Wine's IPrincipal::put_LogonType and put_RunLevel are stubs that answer E_NOTIMPL.
  Owned principal = Take(Tasks().GetObject(definition.get(), u"Principal"));
  const std::uint32_t principalPut = wine ? taskerr::kNotImplemented : 0u;
  EXPECT_EQ(Tasks().PutProperty(principal.get(), u"LogonType", kInteractiveToken).error,
            principalPut);
  EXPECT_EQ(Tasks().PutProperty(principal.get(), u"RunLevel", std::int32_t{0}).error, principalPut);

  Owned settings = Take(Tasks().GetObject(definition.get(), u"Settings"));
  EXPECT_TRUE(Tasks().PutProperty(settings.get(), u"Enabled", true).ok());
  EXPECT_TRUE(Tasks().PutProperty(settings.get(), u"DisallowStartIfOnBatteries", false).ok());
  EXPECT_TRUE(
      Tasks().PutProperty(settings.get(), u"ExecutionTimeLimit", std::u16string(u"PT1H")).ok());
  EXPECT_TRUE(Tasks().PutProperty(settings.get(), u"Priority", std::int32_t{6}).ok());
  const Result<TaskValue> priority = Tasks().GetProperty(settings.get(), u"Priority");
  ASSERT_TRUE(priority.ok()) << std::hex << priority.error;
  const auto* number = std::get_if<std::int32_t>(&priority.value);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(*number, 6);
  EXPECT_EQ(TextOf(settings.get(), u"ExecutionTimeLimit"), u"PT1H");

  // A logon trigger that repeats. Wine's ITriggerCollection::Create makes only daily triggers
  // and answers E_NOTIMPL for a logon trigger, and its daily trigger's get_Repetition answers
  // E_NOTIMPL: under Wine a daily trigger without a repetition stands in.
  Owned triggers = Take(Tasks().GetObject(definition.get(), u"Triggers"));
  const Result<TaskObject> logon = Tasks().Create(triggers.get(), kLogonTrigger);
  if (wine) {
    EXPECT_EQ(logon.error, taskerr::kNotImplemented);
    Owned daily = Take(Tasks().Create(triggers.get(), kDailyTrigger));
    EXPECT_TRUE(
        Tasks()
            .PutProperty(daily.get(), u"StartBoundary", std::u16string(u"2026-01-01T08:00:00"))
            .ok());
    EXPECT_TRUE(Tasks().PutProperty(daily.get(), u"DaysInterval", std::int32_t{2}).ok());
    const Result<TaskValue> days = Tasks().GetProperty(daily.get(), u"DaysInterval");
    EXPECT_EQ(days.ok() ? std::get<std::int32_t>(days.value) : -1, 2);
    EXPECT_EQ(Tasks().GetObject(daily.get(), u"Repetition").error, taskerr::kNotImplemented);
  } else {
    Owned trigger = Take(logon);
    EXPECT_TRUE(Tasks().PutProperty(trigger.get(), u"Delay", std::u16string(u"PT30S")).ok());
    EXPECT_EQ(TextOf(trigger.get(), u"Delay"), u"PT30S");
    Owned repetition = Take(Tasks().GetObject(trigger.get(), u"Repetition"));
    EXPECT_TRUE(Tasks().PutProperty(repetition.get(), u"Interval", std::u16string(u"PT5M")).ok());
    EXPECT_TRUE(Tasks().PutProperty(repetition.get(), u"Duration", std::u16string(u"PT1H")).ok());
    EXPECT_EQ(TextOf(repetition.get(), u"Interval"), u"PT5M");
  }

  // The program: the probe, writing its record into the scratch folder.
  const std::u16string& scratch = Target().scratchFolder;
  const std::u16string probe = scratch.substr(0, scratch.rfind(u'\\')) + u"\\exit_probe.exe";
  const std::u16string record = scratch + u"\\task.rec";
  (void)Target().port->files.DeleteFileW(record);
  Owned actions = Take(Tasks().GetObject(definition.get(), u"Actions"));
  Owned action = Take(Tasks().Create(actions.get(), kExecAction));
  EXPECT_TRUE(Tasks().PutProperty(action.get(), u"Path", probe).ok());
  EXPECT_TRUE(Tasks().PutProperty(action.get(), u"Arguments", u"3 /record:" + record).ok());
  EXPECT_TRUE(Tasks().PutProperty(action.get(), u"WorkingDirectory", scratch).ok());

  const Result<TaskObject> registered = Tasks().RegisterTaskDefinition(
      nested.get(), u"QozTask", definition.get(), port::kTaskCreateOrUpdate, std::nullopt,
      std::nullopt, kInteractiveToken, std::nullopt);
  Owned task = Take(registered);
  EXPECT_EQ(TextOf(task.get(), u"Name"), u"QozTask");
  EXPECT_EQ(TextOf(task.get(), u"Path"), u"\\QozConformance\\Level2\\QozTask");
  // Once it exists, a plain create (TASK_CREATE, or no flag at all) is refused; no flag at all
  // creates a new one as TASK_CREATE does.
  for (const std::int32_t flags : {port::kTaskCreate, std::int32_t{0}})
    EXPECT_EQ(
        Tasks()
            .RegisterTaskDefinition(nested.get(), u"QozTask", definition.get(), flags, std::nullopt,
                                    std::nullopt, kInteractiveToken, std::nullopt)
            .error,
        taskerr::kAlreadyExists)
        << flags;
  EXPECT_TRUE(Tasks().PutProperty(settings.get(), u"Hidden", true).ok());
  Owned hidden = Take(Tasks().RegisterTaskDefinition(nested.get(), u"QozHidden", definition.get(),
                                                     0, std::nullopt, std::nullopt,
                                                     kInteractiveToken, std::nullopt));

  // By name in its folder, and by its full path from the root.
  Owned byName = Take(Tasks().GetTask(nested.get(), u"QozTask"));
  EXPECT_EQ(TextOf(byName.get(), u"Path"), u"\\QozConformance\\Level2\\QozTask");
  Owned byPath = Take(Tasks().GetTask(root.get(), u"\\QozConformance\\Level2\\QozTask"));
  EXPECT_EQ(TextOf(byPath.get(), u"Name"), u"QozTask");

  // The folder's tasks, the hidden one only when asked for. Wine's ITaskFolder::GetTasks is a
  // stub that answers E_NOTIMPL.
  const std::vector<std::u16string> all = {u"QozHidden", u"QozTask"};
  const auto visible = Tasks().GetTasks(nested.get(), 0);
  const auto withHidden = Tasks().GetTasks(nested.get(), port::kTaskEnumHidden);
  if (wine) {
    EXPECT_EQ(visible.error, taskerr::kNotImplemented);
    EXPECT_EQ(withHidden.error, taskerr::kNotImplemented);
  } else {
    ASSERT_TRUE(visible.ok()) << std::hex << visible.error;
    EXPECT_EQ(visible.value, std::vector<std::u16string>{u"QozTask"});
    ASSERT_TRUE(withHidden.ok()) << std::hex << withHidden.error;
    EXPECT_EQ(Sorted(withHidden.value), all);
  }

  // Run starts the program as the task's account. Wine's IRegisteredTask::Run is a stub that
  // answers E_NOTIMPL.
  const Status run = Tasks().Run(task.get(), u"");
  if (wine) {
    EXPECT_EQ(run.error, taskerr::kNotImplemented);
  } else {
    ASSERT_TRUE(run.ok()) << std::hex << run.error;
    const auto written = AwaitFile(record);
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(Contains(*written, u"/record:" + record)) << ToUtf8(*written);
  }

  // RunEx starts it once more (with no flags, as Run does); Stop ends its running instances.
  // Wine's IRegisteredTask::RunEx and Stop are stubs that answer E_NOTIMPL.
  (void)Target().port->files.DeleteFileW(record);
  const Status runEx = Tasks().RunEx(task.get(), u"", 0, 0, u"");
  const Status stop = Tasks().Stop(task.get());
  if (wine) {
    EXPECT_EQ(runEx.error, taskerr::kNotImplemented);
    EXPECT_EQ(stop.error, taskerr::kNotImplemented);
  } else {
    ASSERT_TRUE(runEx.ok()) << std::hex << runEx.error;
    EXPECT_TRUE(AwaitFile(record).has_value());
    EXPECT_TRUE(stop.ok()) << std::hex << stop.error;
  }

  // A folder with tasks or sub-folders stays.
  EXPECT_EQ(Tasks().DeleteFolder(root.get(), kNested).error, kDirectoryNotEmpty);
  EXPECT_EQ(Tasks().DeleteFolder(root.get(), kTop).error, kDirectoryNotEmpty);

  EXPECT_TRUE(Tasks().DeleteTask(nested.get(), u"QozTask").ok());
  EXPECT_TRUE(Tasks().DeleteTask(nested.get(), u"QozHidden").ok());
  EXPECT_EQ(Tasks().DeleteTask(nested.get(), u"QozTask").error, taskerr::kFileNotFound);
  if (!wine) {
    const auto none = Tasks().GetTasks(nested.get(), port::kTaskEnumHidden);
    ASSERT_TRUE(none.ok()) << std::hex << none.error;
    EXPECT_TRUE(none.value.empty());
  }

  EXPECT_TRUE(Tasks().DeleteFolder(root.get(), kNested).ok());
  EXPECT_TRUE(Tasks().DeleteFolder(root.get(), kTop).ok());
  EXPECT_EQ(Tasks().DeleteFolder(root.get(), kTop).error, taskerr::kFileNotFound);
  const auto after = Tasks().GetFolders(root.get());
  ASSERT_TRUE(after.ok()) << std::hex << after.error;
  EXPECT_FALSE(ContainsIgnoringCase(after.value, u"\\QozConformance"));
  (void)Target().port->files.DeleteFileW(record);
}

}  // namespace
}  // namespace qoz::testing
