// Task items as the definition and the after-restart helper write them: keys, symbolic names,
// lists and combined flags, what makes an item fail, and the trigger times.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"
#include "core/TaskItemRecords.h"
#include "tasks/TaskItem.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

// Every test parses with a colon as the separator between key and value.
bool Parse(ProcessBed& bed, const std::u16string& text, const std::u16string& kind,
           TaskItemRecords& records) {
  return ParseTaskItem(bed.run, text, kind, u":", records);
}

TEST(TaskItem, CreateItemsTakeEveryKindOfValue) {
  ProcessBed bed;
  // At 08:00 the start time T09:00 is still ahead, so the trigger lands on the same day,
  // 2026-12-13.
  bed.machine.SetLocalTime(2026, 12, 13, 8, 0, 0);
  // The value current user, in any case, is replaced by this account when no one is being
  // impersonated.
  bed.run.accounts.CurrentUserAccount = u"PC\\Admin";
  TaskItemRecords records;
  // Keys match in any case. A line with an unknown key or with no separator is skipped without
  // failing the item. Keys and values are trimmed, and quotes, doubled ones included, are removed.
  ASSERT_TRUE(Parse(bed,
                    u"\r\n  TaskName: \"Sample \"\"Updater\"\"\"  \r\n"
                    u"APPLIESTO: 64\r\n"
                    u"NADOWHERE:1\r\n"
                    u"a line without the separator\r\n"
                    u"TaskFolder:\\Sample\\Jobs\r\n"
                    u"ActionEXEArgs: /check, /quiet\r\n"
                    u"ACTIONEXE:\"C:\\Program Files\\Sample\\update.exe\"\r\n"
                    u"TriggerType: TASK_TRIGGER_WEEKLY\r\n"
                    u"TRIGGERDAYSOFWEEK: MONDAY, friday\r\n"
                    u"TRIGGERMONTHSOFYEAR:JANUARY,DECEMBER\r\n"
                    u"TRIGGERDAYSOFMONTH:DAY_1,DAY_31\r\n"
                    u"LOGONTYPE:TASK_LOGON_S4U<AFDA2DF83NV1>TASK_LOGON_PASSWORD\r\n"
                    u"PRIORITY:2.5\r\n"
                    u"PRIORITY:THREAD_PRIORITY_BELOW_NORMAL\r\n"
                    u"MULTIPLEINSTANCES:   \r\n"
                    u"HIDDEN:true\r\n"
                    u"WAKETORUN:0\r\n"
                    u"RUNELEVATED:-1\r\n"
                    u"DELETEXPIREDTASKAFTER:PT30M\r\n"
                    u"ACTIONEMAILATTACHMENT(0):\"C:\\log.txt\"\r\n"
                    u"USERID:current user\r\n"
                    u"TRIGGERSTATECHANGE:TASK_SESSION_UNLOCK\r\n"
                    u"TRIGGERSTARTTIME:T09:00\r\n"
                    u"TASKDESC:MONDAY",
                    u"CREATE", records));
  const TaskCreateItem& c = records.create;
  EXPECT_EQ(c.TaskName, u"Sample Updater");
  EXPECT_EQ(c.TaskFolder, u"\\Sample\\Jobs");
  EXPECT_EQ(c.ActionExeArgs, u"/check, /quiet");
  EXPECT_EQ(c.ActionExe, u"C:\\Program Files\\Sample\\update.exe");
  EXPECT_EQ(c.TriggerType, 3);
  // Comma-joined names combine by OR and match in any case: MONDAY and friday give 2 | 32 = 34.
  // The months give 1 | 2048 = 2049, and DAY_1 with DAY_31 give 1 | 2^30.
  EXPECT_EQ(c.TriggerDaysOfWeek, 34);
  EXPECT_EQ(c.TriggerMonthsOfYear, 2049);
  EXPECT_EQ(c.TriggerDaysOfMonth, 1073741825);
  EXPECT_EQ(c.LogonType, 3);
  EXPECT_EQ(c.Priority, 7);
  EXPECT_EQ(c.MultipleInstances, 2);
  // A flag takes the word true or any number: 0 is false and -1 is true.
  EXPECT_TRUE(c.Hidden);
  EXPECT_FALSE(c.WakeToRun);
  EXPECT_TRUE(c.RunElevated);
  EXPECT_EQ(c.DeleteExpiredTaskAfter, u"PT30M");
  EXPECT_EQ(c.ActionEmailAttachment, u"C:\\log.txt");
  EXPECT_EQ(c.UserId, u"PC\\Admin");
  EXPECT_EQ(c.TriggerStateChange, 8);
  EXPECT_EQ(c.TriggerStartTime, u"2026-12-13T09:00:00");
  EXPECT_EQ(c.TaskDesc, u"2");  // a symbolic name counts in every value
  // A CREATE item leaves the RUN and DELETE records at their starting values.
  EXPECT_EQ(records.run.SessionId, -99);
  EXPECT_EQ(records.remove.TaskFolder, u"\\");
}

TEST(TaskItem, CurrentUserIsTheConsoleUserWhileActingForThem) {
  ProcessBed bed;
  bed.run.accounts.CurrentUserAccount = u"PC\\Admin";
  bed.run.accounts.ConsoleUserName = u"PC\\Alice";
  bed.run.loggedOnUser.Impersonating = true;
  TaskItemRecords records;
  // With an empty kind the create record is filled. A value with trailing blanks still matches
  // current user, but CURRENT USERS does not and is kept as written.
  ASSERT_TRUE(Parse(bed, u"TRIGGERUSERID: Current User \r\nUSERID:CURRENT USERS", u"", records));
  EXPECT_EQ(records.create.TriggerUserId, u"PC\\Alice");
  EXPECT_EQ(records.create.UserId, u"CURRENT USERS");
}

// A value that does not convert fails a CREATE item; a RUN or DELETE item keeps the field.
TEST(TaskItem, ValuesThatDoNotConvert) {
  struct Case {
    const char* what;
    const char16_t* kind;
    const char16_t* text;
    bool parsed;
  };
  // The limits are those of signed integers: -32768 fits 16 bits but 32768 does not, and
  // 2147483648 is one past the 32-bit maximum. UNINSTALLCREATE is not taken as a kind, so that
  // item fails.
  const Case cases[] = {
      {"a flag that is a word", u"CREATE", u"HIDDEN:yes", false},
      {"a flag that is a number", u"CREATE", u"HIDDEN:2", true},
      {"a 16-bit number too large", u"CREATE", u"PRIORITY:32768", false},
      {"a 16-bit number at its limit", u"CREATE", u"PRIORITY:-32768", true},
      {"a 32-bit number too large", u"CREATE", u"TRIGGERTYPE:2147483648", false},
      {"a session-state change that is no number", u"CREATE", u"TRIGGERSTATECHANGE:LOCK", false},
      {"an integer that is no number counts 0", u"CREATE", u"ACTIONTYPE:run", true},
      {"an unknown kind", u"UNINSTALLCREATE", u"TASKNAME:x", false},
      {"a session beyond 16 bits", u"RUN", u"SESSIONID:5\r\nSESSIONID:70000", true},
      {"a delete flag that is a word", u"DELETE", u"NOSTOP:sometimes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessBed bed;
    TaskItemRecords records;
    EXPECT_EQ(Parse(bed, c.text, c.kind, records), c.parsed);
  }
  ProcessBed bed;
  TaskItemRecords records;
  // The kind matches in any case. 70000 does not fit 16 bits, so the second SESSIONID line is
  // dropped and the first value, 5, stands.
  ASSERT_TRUE(Parse(bed, u"SESSIONID:5\r\nSESSIONID:70000", u"run", records));
  EXPECT_EQ(records.run.SessionId, 5);
  // The word console gives session 0, overwriting the 5 left in the same records.
  ASSERT_TRUE(Parse(bed, u"SESSIONID:console", u"RUN", records));
  EXPECT_EQ(records.run.SessionId, 0);
}

TEST(TaskItem, RunAndDeleteItems) {
  ProcessBed bed;
  TaskItemRecords records;
  ASSERT_TRUE(Parse(bed,
                    u"TASKNAME:\"Sample Job\"\r\nEXEPARAMS:/a, /b\r\nSESSIONID:-1\r\n"
                    u"EXTRAFLAGS:TASK_RUN_AS_SELF, task_run_use_session_id\r\nUSERACCT:PC\\Bob",
                    u"RUN", records));
  EXPECT_EQ(records.run.TaskName, u"Sample Job");
  // With no TASKFOLDER line, a RUN item also uses the root folder.
  EXPECT_EQ(records.run.TaskFolder, u"\\");
  EXPECT_EQ(records.run.ExeParams, u"/a, /b");
  EXPECT_EQ(records.run.SessionId, -1);
  // The two flag names combine by OR, matched in any case, into 5.
  EXPECT_EQ(records.run.ExtraFlags, 5);
  EXPECT_EQ(records.run.UserAcct, u"PC\\Bob");
  EXPECT_EQ(records.create.TaskName, u"");

  // No parts and no symbolic names in a DELETE item; the root folder unless one is named.
  ASSERT_TRUE(Parse(bed, u"TASKNAME:*.*\r\nNOSTOP:True", u"DELETE", records));
  EXPECT_EQ(records.remove.TaskName, u"*.*");
  EXPECT_EQ(records.remove.TaskFolder, u"\\");
  EXPECT_TRUE(records.remove.NoStop);
  // Parsing a DELETE item into the same records empties the RUN record filled before it.
  EXPECT_EQ(records.run.TaskName, u"");
  ASSERT_TRUE(Parse(bed, u"TASKNAME:MONDAY,FRIDAY\r\nTASKFOLDER:\"\\Sample\"", u"DELETE", records));
  EXPECT_EQ(records.remove.TaskName, u"MONDAY,FRIDAY");
  // The quotes around the folder are stripped.
  EXPECT_EQ(records.remove.TaskFolder, u"\\Sample");
}

TEST(TaskItem, TriggerTimes) {
  struct Case {
    const char16_t* value;
    port::LocalTime now;
    const char16_t* result;
  };
  // The fields run year, month, day of week, day, hour, minute, second, millisecond. So evening is
  // 13 December 2026 at 23:55:30, with the day of week left at 0.
  const port::LocalTime evening{2026, 12, 0, 13, 23, 55, 30, 0};
  const port::LocalTime morning{2026, 12, 0, 13, 8, 0, 0, 0};
  const port::LocalTime leapEve{2028, 2, 0, 28, 12, 0, 0, 0};
  // NOW+nTNOW adds n days at the current time, crossing the year (13 December + 20 = 2 January
  // 2027) and the leap day. NOW+1.5 adds minutes, 1.5 giving 90 seconds. A bare T time moves to
  // the next day only once it has passed, so T09:00 is today at 08:00 but tomorrow at 23:55. Dates
  // are zero-padded and a TZ suffix is dropped. Impossible dates, impossible hours and plain words
  // come back unchanged.
  const Case cases[] = {
      {u"NOW+7TNOW", evening, u"2026-12-20T23:55:30"},
      {u"NOW+20TNOW", evening, u"2027-01-02T23:55:30"},
      {u"NOW+1TNOW", leapEve, u"2028-02-29T12:00:00"},
      {u"NOW+10", evening, u"2026-12-13T00:05:30"},
      {u"now+1.5", morning, u"2026-12-13T08:01:30"},
      {u"NOW", morning, u"2026-12-13T08:00:00"},
      {u"T09:00", morning, u"2026-12-13T09:00:00"},
      {u"T09:00", evening, u"2026-12-14T09:00:00"},
      {u"NOWT08:00:00", morning, u"2026-12-13T08:00:00"},
      {u"T09:00:00+02:00", morning, u"2026-12-14T09:00:00+02:00"},
      {u"T09:00-05:00", morning, u"2026-12-14T09:00:00-05:00"},
      {u"2030-01-31T09:00", evening, u"2030-01-31T09:00:00"},
      {u"2030-1-31T9:05:07TZ", evening, u"2030-01-31T09:05:07"},
      {u"14:30", evening, u"2026-12-13T14:30:00"},
      {u"2030-02-30T09:00", evening, u"2030-02-30T09:00"},
      {u"T25:00", evening, u"T25:00"},
      {u"soon", evening, u"soon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    EXPECT_EQ(ToUtf8(ConvertTaskTime(c.value, c.now)), ToUtf8(c.result));
  }
}

}  // namespace
}  // namespace qoz::testing
