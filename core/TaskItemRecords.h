// The three records a task item is parsed into: a task to create, a registered task to run,
// and a task or folder of tasks to delete. Parsing resets all three and fills the one of the
// item's kind.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct TaskCreateItem {
  std::u16string TaskName;  // the registered task's name in its folder
  std::u16string TaskDesc;
  std::u16string TaskFolder;    // "\" before each level; empty: the root
  std::u16string TaskAuthor;    // empty: the uninstaller's own name
  std::int16_t ActionType = 0;  // 0 run a program, 6 send e-mail, 7 show a message
  std::u16string ActionExe;
  std::u16string ActionExeArgs;
  std::u16string ActionExeWorkingDirectory;  // "NODEFINE": unset; empty: the program's folder
  std::u16string ActionShowMsgText;
  std::u16string ActionShowMsgTitle;  // empty: the task's name
  std::u16string ActionEmailServer;
  std::u16string ActionEmailFrom;
  std::u16string ActionEmailReplyTo;
  std::u16string ActionEmailTo;
  std::u16string ActionEmailSubject;
  std::u16string ActionEmailBody;
  std::u16string ActionEmailAttachment;
  std::int16_t LogonType = 0;
  std::u16string GroupId;
  std::u16string UserId;
  std::u16string Password;  // from the item text only; never kept beyond the registration
  bool Hidden = false;
  bool RunElevated = false;
  bool RunElevatedCreateAnyway = false;
  bool WakeToRun = false;
  std::u16string DeleteExpiredTaskAfter;  // durations: ISO 8601 texts such as "PT5M"
  std::int16_t Priority = 0;              // 0: not given, which is 7
  std::u16string ExecutionTimeLimit;
  bool BlockHardTerminate = false;
  bool NoBatteryStart = false;
  bool StopIfGoingOnBattery = false;
  bool StartWhenAvailable = false;
  bool RunOnlyIfIdle = false;
  std::u16string IdleDuration;
  std::u16string IdleWaitTimeout;
  bool StopOnIdleEnd = false;
  bool RestartOnIdle = false;
  std::int16_t MultipleInstances = 2;
  std::int16_t RestartCount = 0;
  std::u16string RestartInterval;
  bool RunOnlyIfNetworkAvail = false;
  std::u16string NetworkName;
  std::u16string NetworkId;
  std::int32_t TriggerType = -1;    // -1: no trigger
  std::u16string TriggerStartTime;  // "yyyy-mm-ddThh:nn:ss", a zone suffix possibly following
  std::u16string TriggerStopTime;
  std::u16string TriggerRepeatInterval;
  std::u16string TriggerRepeatDuration;
  bool TriggerRepeatStopAtDurationEnd = false;
  std::int16_t TriggerDaysInterval = 0;   // 0 is 1
  std::int16_t TriggerWeeksInterval = 0;  // 0 is 1
  std::int16_t TriggerDaysOfWeek = 0;     // bits, Sunday first
  std::int32_t TriggerDaysOfMonth = 0;    // bits, the first day first
  std::int16_t TriggerMonthsOfYear = 0;   // bits, January first; 0 for a monthly trigger: all
  bool TriggerRunOnLastDayOfMonth = false;
  bool TriggerRunOnLastWeekOfMonth = false;
  std::int16_t TriggerWeeksOfMonth = 0;
  std::u16string TriggerDelay;
  std::u16string TriggerUserId;
  std::int16_t TriggerStateChange = 0;
};

struct TaskRunItem {
  std::u16string TaskName;
  std::u16string TaskFolder = u"\\";
  std::u16string ExeParams;      // handed to the task's run call
  std::int16_t SessionId = -99;  // -99: no session; -1: the console's
  std::int16_t ExtraFlags = 0;
  std::u16string UserAcct;
};

struct TaskDeleteItem {
  std::u16string TaskName;  // "*.*": every task of the folder; "*.*<RECURSIVE>": with subfolders
  std::u16string TaskFolder = u"\\";
  bool NoStop = false;  // running instances are left running
};

struct TaskItemRecords {
  TaskCreateItem create;
  TaskRunItem run;
  TaskDeleteItem remove;
};

}  // namespace qoz
