// Task items: the short texts that describe one operation on the Task Scheduler (create a task,
// run a registered one, delete a task or a folder of tasks). Lines "KEY: value" separated by
// CR LF; keys in any letter case; a key the kind does not know, a line without the separator
// and an empty value are passed over; a later line overrides an earlier one.
#pragma once

#include <string>

#include "platform/Clock.h"

namespace qoz {

struct RunContext;
struct TaskItemRecords;

// Parses the item text into the record of its kind ("CREATE" or empty, "RUN", "DELETE") after
// resetting all three records. False for any other kind, and for a CREATE item with a value
// that does not convert (a flag that is neither a boolean word nor a number, a number beyond
// its field); a RUN or DELETE item keeps the field's earlier value instead. "CURRENT USER" in
// the user fields becomes the console user while the run acts as that user, else the account
// that runs the uninstaller. Never raises.
bool ParseTaskItem(RunContext& run, const std::u16string& itemText, const std::u16string& kind,
                   const std::u16string& separator, TaskItemRecords& records);

// A trigger time as the Task Scheduler takes it, "yyyy-mm-ddThh:nn:ss" in local time with the
// value's zone suffix after it. The value is a date part and a time part joined by "T"; "NOW"
// and "NOW+n" (minutes in the time part, days in the date part) count from `now`; a time
// without a date, or with the date "NOW", is the next occurrence of that time (with a zone
// suffix: tomorrow). Without "T" the value is a time of today. A value that is not a date and
// time comes back unchanged.
std::u16string ConvertTaskTime(const std::u16string& value, const port::LocalTime& now);

}  // namespace qoz
