// Scheduled tasks on the simulated Task Scheduler: tasks created from items with each kind of
// trigger and account, the result that tells a whole registration from a partial one and a
// failure (which leaves no folders behind), running tasks in a session, stopping and deleting
// tasks and folder trees, and the sequence's step with its passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"
#include "steps/TaskItems.h"
#include "tasks/CreateScheduledTask.h"
#include "tasks/TaskItem.h"
#include "tasks/TaskOperations.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

using sim::SimRegisteredTask;
using sim::SimTaskDefinition;

constexpr char16_t kJob[] = u"C:\\Program Files\\Sample\\job.exe";

struct TaskBed : ProcessBed {
  TaskBed() {
    machine.SetLocalTime(2026, 12, 13, 8, 30, 0);
    run.own.OwnBaseName = u"qozun";
    run.windows.MajorVersion = 10;
  }
  std::int16_t Create(const std::u16string& text) {
    TaskItemRecords records;
    EXPECT_TRUE(ParseTaskItem(run, text, u"CREATE", u":", records));
    return CreateScheduledTask(run, records.create);
  }
  SimRegisteredTask* Task(const std::u16string& path) { return machine.taskStore.FindTask(path); }
  bool FolderExists(const std::u16string& path) {
    return machine.taskStore.FindFolder(path) != nullptr;
  }
  // A registered task that runs the job, which keeps running until stopped.
  SimRegisteredTask& Put(const std::u16string& folder, const std::u16string& name,
                         bool hidden = false) {
    SimRegisteredTask task;
    task.folder = folder;
    task.name = name;
    task.account = {machine.defaultUserSid, u"User", false};
    task.definition.settings[u"HIDDEN"] = hidden;
    task.definition.actions.push_back({0, {{u"PATH", std::u16string(kJob)}}, {}});
    return machine.taskStore.Put(std::move(task));
  }
  std::size_t Running(const std::u16string& image) {
    std::size_t count = 0;
    for (const auto& process : machine.Processes())
      if (process->running() && EqualsIgnoringCase(process->imagePath, image)) ++count;
    return count;
  }
};

TEST(ScheduledTasks, EachTriggerTypeGetsItsProperties) {
  struct Case {
    const char* what;
    std::u16string lines;
    std::int32_t type;
    std::vector<std::pair<std::u16string, port::TaskValue>> expected;
  };
  const Case cases[] = {
      {"time",
       u"TRIGGERTYPE:1\r\nTRIGGERSTARTTIME:2030-01-31T09:00\r\nTRIGGERDELAY:PT5M",
       1,
       {{u"STARTBOUNDARY", u"2030-01-31T09:00:00"}, {u"RANDOMDELAY", u"PT5M"}}},
      {"daily, interval 0 is 1",
       u"TRIGGERTYPE:TASK_TRIGGER_DAILY\r\nTRIGGERSTARTTIME:T10:00",
       2,
       {{u"DAYSINTERVAL", 1}, {u"STARTBOUNDARY", u"2026-12-13T10:00:00"}}},
      {"weekly",
       u"TRIGGERTYPE:3\r\nTRIGGERWEEKSINTERVAL:2\r\nTRIGGERDAYSOFWEEK:MONDAY,FRIDAY",
       3,
       {{u"WEEKSINTERVAL", 2}, {u"DAYSOFWEEK", 34}}},
      {"monthly without months: all twelve",
       u"TRIGGERTYPE:4\r\nTRIGGERDAYSOFMONTH:DAY_1",
       4,
       {{u"MONTHSOFYEAR", 4095}, {u"DAYSOFMONTH", 1}, {u"RUNONLASTDAYOFMONTH", false}}},
      {"monthly on weekdays without months: none",
       u"TRIGGERTYPE:5\r\nTRIGGERWEEKSOFMONTH:WEEK_2",
       5,
       {{u"MONTHSOFYEAR", 0}, {u"WEEKSOFMONTH", 2}}},
      {"boot with a delay", u"TRIGGERTYPE:8\r\nTRIGGERDELAY:PT0M20S", 8, {{u"DELAY", u"PT0M20S"}}},
      {"logon of a user, repeated",
       u"TRIGGERTYPE:9\r\nTRIGGERUSERID:PC\\User\r\nTRIGGERREPEATINTERVAL:PT1H\r\n"
       u"TRIGGERSTOPTIME:NOW+7TNOW",
       9,
       {{u"USERID", u"PC\\User"}, {u"ENDBOUNDARY", u"2026-12-20T08:30:00"}}},
      {"session state",
       u"TRIGGERTYPE:11\r\nTRIGGERSTATECHANGE:TASK_SESSION_LOCK",
       11,
       {{u"STATECHANGE", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaskBed bed;
    EXPECT_EQ(bed.Create(u"TASKNAME:Job\r\nACTIONEXE:" + std::u16string(kJob) + u"\r\n" + c.lines),
              kTaskRegistered);
    const SimRegisteredTask* task = bed.Task(u"\\Job");
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(task->definition.triggers.size(), 1u);
    const sim::SimTaskPart& trigger = task->definition.triggers[0];
    EXPECT_EQ(trigger.type, c.type);
    for (const auto& [name, value] : c.expected)
      EXPECT_EQ(SimTaskDefinition::Value(trigger.properties, name), value) << ToUtf8(name);
    EXPECT_EQ(SimTaskDefinition::Text(trigger.properties, u"ID"), u"T20261213-0830");
    EXPECT_EQ(!trigger.repetition.empty(), c.type == 9);
  }
}

TEST(ScheduledTasks, TheDefinitionTakesTheItemsSettingsAndAction) {
  TaskBed bed;
  EXPECT_EQ(bed.Create(u"TASKNAME:Job\r\nTASKFOLDER:\\Sample\\Jobs\r\nACTIONEXE:" +
                       std::u16string(kJob) + u" --now\r\nPRIORITY:0\r\nHIDDEN:1"),
            kTaskRegistered);
  const SimRegisteredTask* task = bed.Task(u"\\Sample\\Jobs\\Job");
  ASSERT_NE(task, nullptr);
  const SimTaskDefinition& d = task->definition;
  EXPECT_TRUE(d.triggers.empty());
  EXPECT_EQ(SimTaskDefinition::Number(d.settings, u"PRIORITY"), 7);
  EXPECT_EQ(SimTaskDefinition::Number(d.settings, u"MULTIPLEINSTANCES"), 2);
  EXPECT_TRUE(SimTaskDefinition::Flag(d.settings, u"ALLOWDEMANDSTART", false));
  EXPECT_TRUE(task->Hidden());
  EXPECT_EQ(SimTaskDefinition::Text(d.registrationInfo, u"AUTHOR"), u"qozun");
  EXPECT_EQ(SimTaskDefinition::Text(d.principal, u"ID"), u"P20261213-0830");
  ASSERT_EQ(d.actions.size(), 1u);
  // The program's folder is the working folder; the arguments stay in the path as given.
  EXPECT_EQ(SimTaskDefinition::Text(d.actions[0].properties, u"WORKINGDIRECTORY"),
            u"C:\\Program Files\\Sample");

  TaskBed comHandler;
  EXPECT_EQ(comHandler.Create(u"TASKNAME:Handler\r\nACTIONTYPE:TASK_ACTION_COM_HANDLER"),
            kTaskRegistered);
  ASSERT_NE(comHandler.Task(u"\\Handler"), nullptr);
  EXPECT_TRUE(comHandler.Task(u"\\Handler")->definition.actions.empty());
}

TEST(ScheduledTasks, AccountsAndRunLevels) {
  // An interactive token registers without the account; the principal still names the user.
  TaskBed interactive;
  EXPECT_EQ(interactive.Create(u"TASKNAME:Job\r\nACTIONEXE:" + std::u16string(kJob) +
                               u"\r\nLOGONTYPE:3\r\nUSERID:PC\\User"),
            kTaskRegistered);
  ASSERT_NE(interactive.Task(u"\\Job"), nullptr);
  EXPECT_EQ(SimTaskDefinition::Text(interactive.Task(u"\\Job")->definition.principal, u"USERID"),
            u"PC\\User");

  // A standard user may not ask for the highest run level; with "create anyway" the task is
  // registered without it.
  TaskBed standard;
  standard.machine.FindUser(standard.machine.defaultUserSid)->administrator = false;
  const std::u16string elevated =
      u"TASKNAME:Job\r\nACTIONEXE:" + std::u16string(kJob) + u"\r\nRUNELEVATED:True";
  EXPECT_EQ(standard.Create(elevated), kTaskNotRegistered);
  EXPECT_EQ(standard.Create(elevated + u"\r\nRUNELEVATEDCREATEANYWAY:True"), kTaskRegistered);
  ASSERT_NE(standard.Task(u"\\Job"), nullptr);
  EXPECT_EQ(SimTaskDefinition::Number(standard.Task(u"\\Job")->definition.principal, u"RUNLEVEL"),
            0);

  // A refused property still registers the task, which says so.
  TaskBed partly;
  partly.machine.Faults().Fail(sim::SimCall::TaskPutProperty, port::taskerr::kInvalidArgument);
  EXPECT_EQ(partly.Create(u"TASKNAME:Job\r\nACTIONEXE:" + std::u16string(kJob)),
            kTaskRegisteredPartly);

  // Before Windows Vista there is no Task Scheduler to register with.
  TaskBed xp;
  xp.machine.SetWindows(sim::WindowsRelease::kXp, false, 3);
  EXPECT_EQ(xp.Create(u"TASKNAME:Job\r\nACTIONEXE:" + std::u16string(kJob)), kTaskNotRegistered);
}

// A registration that fails removes the levels it made as far as they are empty.
TEST(ScheduledTasks, AFailedRegistrationLeavesNoEmptyFolders) {
  const std::u16string unknownAccount =
      u"TASKNAME:Job\r\nTASKFOLDER:\\Vendor\\Product\r\n"
      u"ACTIONEXE:C:\\x.exe\r\nLOGONTYPE:1\r\nUSERID:PC\\Nobody";
  TaskBed empty;
  EXPECT_EQ(empty.Create(unknownAccount), kTaskNotRegistered);
  EXPECT_FALSE(empty.FolderExists(u"\\Vendor\\Product"));
  EXPECT_FALSE(empty.FolderExists(u"\\Vendor"));

  TaskBed shared;
  shared.Put(u"\\Vendor\\Other", u"Theirs");
  EXPECT_EQ(shared.Create(unknownAccount), kTaskNotRegistered);
  EXPECT_FALSE(shared.FolderExists(u"\\Vendor\\Product"));
  EXPECT_NE(shared.Task(u"\\Vendor\\Other\\Theirs"), nullptr);
}

TEST(ScheduledTasks, RunningATaskInASession) {
  TaskBed bed;
  bed.machine.ScriptProgram(kJob, 0, 60000);
  bed.Put(u"\\Sample", u"Job");
  bed.machine.consoleSessionId = 3;

  EXPECT_TRUE(RunScheduledTask(bed.run, u"Job", u"\\Sample", u"", -99, 0, u""));
  EXPECT_TRUE(RunScheduledTask(bed.run, u"Job", u"\\Sample", u"", -1, 0, u""));
  EXPECT_FALSE(RunScheduledTask(bed.run, u"Missing", u"\\Sample", u"", -99, 0, u""));
  std::vector<std::uint32_t> sessions;
  for (const auto& process : bed.machine.Processes())
    if (EqualsIgnoringCase(process->imagePath, kJob)) sessions.push_back(process->sessionId);
  EXPECT_EQ(sessions, (std::vector<std::uint32_t>{3, 3}));
  EXPECT_EQ(bed.Task(u"\\Sample\\Job")->runs, 2);

  // Without a session and flags the task is run plainly; with the console's session, by RunEx.
  bed.machine.Faults().Fail(sim::SimCall::TaskRun, port::taskerr::kFail, 2);
  EXPECT_FALSE(RunScheduledTask(bed.run, u"Job", u"\\Sample", u"", -99, 0, u""));
  EXPECT_TRUE(RunScheduledTask(bed.run, u"Job", u"\\Sample", u"", -1, 0, u""));
}

TEST(ScheduledTasks, DeletingOneTaskStopsItFirst) {
  TaskBed bed;
  bed.machine.ScriptProgram(kJob, 0, 60000);
  bed.Put(u"\\Vendor\\Product", u"Job");
  ASSERT_TRUE(RunScheduledTask(bed.run, u"Job", u"\\Vendor\\Product", u"", -99, 0, u""));
  ASSERT_EQ(bed.Running(kJob), 1u);

  EXPECT_TRUE(DeleteScheduledTask(bed.run, u"Job", u"\\Vendor\\Product", false));
  EXPECT_EQ(bed.Running(kJob), 0u);
  EXPECT_FALSE(bed.FolderExists(u"\\Vendor"));

  // Gone already: the stop fails first, nothing is deleted and the folder stays.
  TaskBed gone;
  gone.Put(u"\\Vendor\\Product", u"Other");
  EXPECT_FALSE(DeleteScheduledTask(gone.run, u"Job", u"\\Vendor\\Product", false));
  EXPECT_TRUE(gone.FolderExists(u"\\Vendor\\Product"));
  // A deletion Windows refuses: false, and its folder stays.
  TaskBed refused;
  refused.Put(u"\\Vendor\\Product", u"Job", true);
  refused.machine.Faults().Fail(sim::SimCall::TaskDeleteTask, winerr::kAccessDenied);
  EXPECT_FALSE(DeleteScheduledTask(refused.run, u"Job", u"\\Vendor\\Product", true));
  EXPECT_NE(refused.Task(u"\\Vendor\\Product\\Job"), nullptr);
  EXPECT_TRUE(refused.FolderExists(u"\\Vendor\\Product"));
  // Windows' own folders are never touched.
  gone.Put(u"\\Microsoft\\Windows", u"Defrag");
  EXPECT_FALSE(DeleteScheduledTask(gone.run, u"Defrag", u"\\microsoft\\Windows", true));
  EXPECT_NE(gone.Task(u"\\Microsoft\\Windows\\Defrag"), nullptr);
}

TEST(ScheduledTasks, DeletingFoldersOfTasks) {
  // "*.*": every task of the folder, hidden ones included, the folder and its empty parent.
  TaskBed all;
  all.Put(u"\\Vendor\\Product", u"A");
  all.Put(u"\\Vendor\\Product", u"B", true);
  EXPECT_TRUE(DeleteScheduledTask(all.run, u"*.*", u"\\Vendor\\Product", true));
  EXPECT_FALSE(all.FolderExists(u"\\Vendor"));

  // "*.*<RECURSIVE>": two levels below the folder; a third level keeps its branch.
  TaskBed tree;
  tree.Put(u"\\Vendor", u"Top");
  tree.Put(u"\\Vendor\\One", u"A");
  tree.Put(u"\\Vendor\\One\\Two", u"B");
  tree.Put(u"\\Vendor\\Side\\Deep\\Deeper", u"C");
  EXPECT_TRUE(DeleteScheduledTask(tree.run, u" *.*<recursive> ", u"\\Vendor", true));
  EXPECT_EQ(tree.Task(u"\\Vendor\\Top"), nullptr);
  EXPECT_FALSE(tree.FolderExists(u"\\Vendor\\One"));
  EXPECT_NE(tree.Task(u"\\Vendor\\Side\\Deep\\Deeper\\C"), nullptr);
  EXPECT_TRUE(tree.FolderExists(u"\\Vendor"));

  // Never the root.
  TaskBed root;
  root.Put(u"\\", u"Theirs");
  EXPECT_FALSE(DeleteScheduledTask(root.run, u"*.*", u"", true));
  EXPECT_FALSE(DeleteScheduledTask(root.run, u"*.*<RECURSIVE>", u"\\", true));
  EXPECT_NE(root.Task(u"\\Theirs"), nullptr);
}

// The step: every CREATE item before any RUN item, and those before any DELETE item; items for
// other users are skipped; nothing before Windows Vista.
TEST(ScheduledTasks, TheStepRunsItsThreePassesInOrder) {
  auto item = [](const char16_t* kind, const std::u16string& text, std::int16_t appliesTo = 0) {
    TaskItem task;
    task.TaskItemKind = kind;
    task.TaskItemText = text;
    task.TaskAppliesTo = appliesTo;
    return task;
  };
  const std::u16string job = u"\r\nTASKFOLDER:\\Sample\r\nACTIONEXE:" + std::u16string(kJob);
  TaskBed bed;
  bed.machine.ScriptProgram(kJob, 0, 60000);
  bed.run.accounts.UserIsAdministrator = true;
  bed.run.definition.TaskItems = {
      item(u"UNINSTALLDELETE", u"TASKNAME:Old\r\nTASKFOLDER:\\Sample"),
      item(u"UninstallRun", u"TASKNAME:Cleanup\r\nTASKFOLDER:\\Sample"),
      item(u"UNINSTALLCREATE", u"TASKNAME:Cleanup" + job),
      item(u"UNINSTALLCREATE", u"TASKNAME:ForUsers" + job, kTaskForNonAdministrators),
      item(u"INSTALLCREATE", u"TASKNAME:Never" + job),
  };
  bed.Put(u"\\Sample", u"Old");
  ProcessTaskItems(bed.run);
  EXPECT_EQ(bed.Task(u"\\Sample\\Old"), nullptr);
  ASSERT_NE(bed.Task(u"\\Sample\\Cleanup"), nullptr);
  EXPECT_EQ(bed.Task(u"\\Sample\\Cleanup")->runs, 1);
  EXPECT_EQ(bed.Task(u"\\Sample\\ForUsers"), nullptr);
  EXPECT_EQ(bed.Task(u"\\Sample\\Never"), nullptr);

  TaskBed xp;
  xp.run.windows.MajorVersion = 5;
  xp.run.definition.TaskItems = {item(u"UNINSTALLCREATE", u"TASKNAME:Cleanup" + job)};
  ProcessTaskItems(xp.run);
  EXPECT_EQ(xp.Task(u"\\Sample\\Cleanup"), nullptr);
}

}  // namespace
}  // namespace qoz::testing
