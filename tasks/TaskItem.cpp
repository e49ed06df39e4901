/*
 * Parses the text of a CREATE, RUN or DELETE item into TaskItemRecords and turns trigger times
 * into full timestamps. ParseTaskItem splits the text into lines of key, separator and value.
 * ParseLine finds the key in the field table of the item's kind, unquotes and trims the value, and
 * replaces symbolic names and combines multi-part flag values. Store then converts the value into
 * the member's type. CREATE lines are strict, so a value that does not convert fails the whole
 * item; RUN and DELETE lines pass such values over, and DELETE values are stored without name
 * replacement.
 */
#include "tasks/TaskItem.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/LeadingNumber.h"
#include "base/Text.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"

namespace qoz {
namespace {

// --- Dates and times ---

struct Date {
  // Signed and 64-bit so that day arithmetic around year 0 stays exact; ParseDate and the NOW+
  // path of ConvertTaskTime limit years to 1 to 9999.
  std::int64_t year = 0;
  unsigned month = 1;
  unsigned day = 1;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(const Date& date) {
  // Years are counted from March, so January and February belong to the year before, and a leap
  // day is the last day of its year.
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Rounds toward minus infinity for negative years; each 400-year era has 146097 days.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t monthIndex = date.month > 2 ? date.month - 3 : date.month + 9;
  // (153 * m + 2) / 5 gives the days before month index m, with March as 0 and February as 11.
  const std::int64_t dayOfYear = (153 * monthIndex + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the distance from the March-based origin of era 0 to day 0. For the epoch day itself
  // (month 1, day 1, year 1970): y 1969, era 4, yearOfEra 369, monthIndex 10, dayOfYear 306,
  // dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

Date CivilFromDays(std::int64_t days) {
  // Shifts day 0 back to the March-based origin, so the inverse of DaysFromCivil can work era by
  // era.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Subtracting the leap days counted every 1460, 36524 and 146096 days lets a plain division by
  // 365 give the year within the era.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  Date date;
  date.day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // Months 1 and 2 were counted in the March-based year before, so they move forward one calendar
  // year.
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

// month must be 1 to 12; ParseDate checks the month before calling.
unsigned DaysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Divisible by 4 but not by 100, or divisible by 400: year 2000 is leap, year 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Whole numbers joined by `separator`: two or three of them, digits only.
std::optional<std::vector<std::int64_t>> Numbers(std::u16string_view text, char16_t separator) {
  // Each part has 1 to 9 digits and no sign. An empty part (as in "1::2"), any other character, or
  // a part count other than two or three rejects the whole text. "12:30" gives 12 and 30.
  std::vector<std::int64_t> numbers;
  std::int64_t current = 0;
  std::size_t digits = 0;
  for (const char16_t c : text) {
    if (c == separator) {
      if (digits == 0) return std::nullopt;
      numbers.push_back(current);
      current = 0;
      digits = 0;
    } else if (c >= u'0' && c <= u'9' && digits < 9) {
      current = current * 10 + (c - u'0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  numbers.push_back(current);
  if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;
  return numbers;
}

// "yyyy-m-d".
std::optional<Date> ParseDate(std::u16string_view text) {
  // Two parts are rejected. The year must be 1 to 9999 and the day must exist in its month, so day
  // 29 of month 2 passes only in leap years.
  const auto numbers = Numbers(Trim(text), u'-');
  if (!numbers || numbers->size() != 3) return std::nullopt;
  Date date{(*numbers)[0], static_cast<unsigned>((*numbers)[1]),
            static_cast<unsigned>((*numbers)[2])};
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month))
    return std::nullopt;
  return date;
}

// "h:n:s" or "h:n": seconds since midnight.
std::optional<std::int64_t> ParseTimeOfDay(std::u16string_view text) {
  // Two parts mean zero seconds: "7:5" gives 7 * 3600 + 5 * 60 = 25500.
  const auto numbers = Numbers(Trim(text), u':');
  if (!numbers) return std::nullopt;
  const std::int64_t hour = (*numbers)[0];
  const std::int64_t minute = (*numbers)[1];
  const std::int64_t second = numbers->size() == 3 ? (*numbers)[2] : 0;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

void AppendTwoDigits(std::u16string& out, std::int64_t value) {
  // Only the last two digits are written.
  out += static_cast<char16_t>(u'0' + value / 10 % 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

std::u16string FormatMoment(const Date& date, std::int64_t seconds) {
  std::u16string out;
  const std::int64_t year = date.year;
  // The year is written as four digits with leading zeros: 987 gives "0987".
  out += static_cast<char16_t>(u'0' + year / 1000 % 10);
  out += static_cast<char16_t>(u'0' + year / 100 % 10);
  AppendTwoDigits(out, year % 100);
  out += u'-';
  AppendTwoDigits(out, date.month);
  out += u'-';
  AppendTwoDigits(out, date.day);
  out += u'T';
  // 25500 seconds give "07:05:00", so a full result reads "yyyy-mm-ddT07:05:00".
  AppendTwoDigits(out, seconds / 3600);
  out += u':';
  AppendTwoDigits(out, seconds / 60 % 60);
  out += u':';
  AppendTwoDigits(out, seconds % 60);
  return out;
}

// The number after "NOW+" in an upper-cased text that holds it.
double NumberAfterNowPlus(std::u16string_view upper) {
  // Precondition: upper contains "NOW+"; both callers check with Contains first.
  return LeadingNumber(upper.substr(upper.find(u"NOW+") + 4));
}

// --- Values ---

enum Trait : unsigned {
  // Traits are bits and can be combined, as in kUnquote | kCurrentUser for USERID.
  kNoTrait = 0,
  kUnquote = 1,      // every quotation mark removed
  kList = 2,         // parts separated by commas rather than by the flag separator
  kTime = 4,         // a trigger time
  kCurrentUser = 8,  // "CURRENT USER" stands for an account
  kNumberOnly = 16,  // a number or a symbolic name; other text fails the item
};

// Separates the parts of a flag value in non-list fields; list fields use commas instead.
constexpr char16_t kFlagSeparator[] = u"<AFDA2DF83NV1>";

// A name an item may write in place of a number, matched against the upper-cased, trimmed part.
struct SymbolicName {
  std::u16string_view name;
  std::int32_t value;
};

// Names for CREATE items. Several names share a value (TASK_LOGON_PASSWORD and
// TASK_RUNLEVEL_HIGHEST are both 1), so the field decides what the number means.
constexpr SymbolicName kCreateNames[] = {
    {u"TASK_LOGON_NONE", 0},
    {u"TASK_LOGON_PASSWORD", 1},
    {u"TASK_LOGON_S4U", 2},
    {u"TASK_LOGON_INTERACTIVE_TOKEN", 3},
    {u"TASK_LOGON_GROUP", 4},
    {u"TASK_LOGON_SERVICE_ACCOUNT", 5},
    {u"TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD", 6},
    {u"TASK_RUNLEVEL_HIGHEST", 1},
    {u"TASK_ACTION_EXEC", 0},
    {u"TASK_ACTION_COM_HANDLER", 5},
    {u"TASK_ACTION_SEND_EMAIL", 6},
    {u"TASK_ACTION_SHOW_MESSAGE", 7},
    {u"TASK_TRIGGER_EVENT", 0},
    {u"TASK_TRIGGER_TIME", 1},
    {u"TASK_TRIGGER_DAILY", 2},
    {u"TASK_TRIGGER_WEEKLY", 3},
    {u"TASK_TRIGGER_MONTHLY", 4},
    {u"TASK_TRIGGER_MONTHLYDOW", 5},
    {u"TASK_TRIGGER_IDLE", 6},
    {u"TASK_TRIGGER_REGISTRATION", 7},
    {u"TASK_TRIGGER_BOOT", 8},
    {u"TASK_TRIGGER_LOGON", 9},
    {u"TASK_TRIGGER_SESSION_STATE_CHANGE", 11},
    {u"TASK_CONSOLE_CONNECT", 1},
    {u"TASK_CONSOLE_DISCONNECT", 2},
    {u"TASK_REMOTE_CONNECT", 3},
    {u"TASK_REMOTE_DISCONNECT", 4},
    {u"TASK_SESSION_LOCK", 7},
    {u"TASK_SESSION_UNLOCK", 8},
    {u"TASK_COMPATIBILITY_V1", 1},
    {u"TASK_COMPATIBILITY_V2", 2},
    {u"TASK_CREATE_OR_UPDATE", 6},
    {u"THREAD_PRIORITY_UPPERNORMAL", 4},
    {u"THREAD_PRIORITY_NORMAL", 5},
    {u"THREAD_PRIORITY_BELOW_NORMAL", 7},
    {u"SUNDAY", 1},
    {u"MONDAY", 2},
    {u"TUESDAY", 4},
    {u"WEDNESDAY", 8},
    {u"THURSDAY", 16},
    {u"FRIDAY", 32},
    {u"SATURDAY", 64},
    {u"JANUARY", 1},
    {u"FEBRUARY", 2},
    {u"MARCH", 4},
    {u"APRIL", 8},
    {u"MAY", 16},
    {u"JUNE", 32},
    {u"JULY", 64},
    {u"AUGUST", 128},
    {u"SEPTEMBER", 256},
    {u"OCTOBER", 512},
    {u"NOVEMBER", 1024},
    {u"DECEMBER", 2048},
    {u"WEEK_1", 1},
    {u"WEEK_2", 2},
    {u"WEEK_3", 4},
    {u"WEEK_4", 8},
};

// Names for RUN items; DELETE items resolve no names at all.
constexpr SymbolicName kRunNames[] = {
    {u"TASK_RUN_NO_FLAGS", 0},       {u"TASK_RUN_AS_SELF", 1},  {u"TASK_RUN_IGNORE_CONSTRAINTS", 2},
    {u"TASK_RUN_USE_SESSION_ID", 4}, {u"TASK_RUN_USER_SID", 8},
};

// "DAY_1" to "DAY_31": the day's bit.
std::optional<std::int32_t> DayOfMonthBit(std::u16string_view upper) {
  // Only five or six characters are accepted, and the leading-zero test rejects "DAY_05". DAY_3
  // gives 1 << 2 = 4, and DAY_31 gives bit 30.
  if (upper.size() < 5 || upper.size() > 6 || upper.substr(0, 4) != u"DAY_") return std::nullopt;
  int day = 0;
  for (const char16_t c : upper.substr(4)) {
    if (c < u'0' || c > u'9') return std::nullopt;
    day = day * 10 + (c - u'0');
  }
  if (upper[4] == u'0' || day < 1 || day > 31) return std::nullopt;
  return static_cast<std::int32_t>(std::uint32_t{1} << (day - 1));
}

// The text of a value's part: its number when it is a symbolic name of the kind, else the
// part itself.
std::u16string ResolvePart(std::u16string_view part, bool create) {
  // When no name matches, the trimmed part keeps its original case, so ordinary text such as a
  // path keeps its spelling.
  const std::u16string trimmed = Trim(part);
  const std::u16string upper = UpperCase(trimmed);
  for (const SymbolicName& name : create ? std::span<const SymbolicName>(kCreateNames)
                                         : std::span<const SymbolicName>(kRunNames))
    if (upper == name.name) return FromUtf8(std::to_string(name.value));
  if (create)
    if (const auto bit = DayOfMonthBit(upper)) return FromUtf8(std::to_string(*bit));
  return trimmed;
}

// Returns at least one part: text without the separator is one part, and adjacent separators give
// empty parts. The separator must not be empty.
std::vector<std::u16string_view> SplitAt(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::u16string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A value's parts, symbolic names replaced: one part is the value; more are combined into the
// bitwise OR of their numbers.
std::u16string CombineParts(std::u16string_view value, bool list, bool create) {
  // Example: TRIGGERDAYSOFWEEK "MONDAY,FRIDAY" splits at the comma into MONDAY and FRIDAY, which
  // resolve to 2 and 32 and combine into "34".
  const auto parts = SplitAt(value, list ? std::u16string_view(u",") : kFlagSeparator);
  // A single part comes back as resolved text without a numeric check; Store decides whether it
  // converts.
  if (parts.size() == 1) return ResolvePart(parts[0], create);
  std::int64_t combined = 0;
  for (const std::u16string_view part : parts) {
    const double number = std::nearbyint(LeadingNumber(ResolvePart(part, create)));
    // Parts that give no finite number below 9e15 in magnitude are skipped rather than failing the
    // value.
    if (std::isfinite(number) && std::fabs(number) < 9.0e15)
      combined |= static_cast<std::int64_t>(number);
  }
  return FromUtf8(std::to_string(combined));
}

// A value that is a number as a whole: an optional sign, digits and a decimal point.
bool IsNumber(std::u16string_view text) {
  // Empty text, a lone sign or a lone point is no number; "1.5" and "-3" are numbers, "1.2.3" and
  // "1e3" are not.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= u'0' && text[i] <= u'9') {
      digits = true;
    } else if (text[i] == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::optional<std::int64_t> WholeNumber(std::u16string_view value, std::int64_t low,
                                        std::int64_t high) {
  // Rounds to a whole number under the current rounding mode before the inclusive range check, so
  // 40000 fails an int16 member.
  const double number = std::nearbyint(LeadingNumber(value));
  if (!std::isfinite(number) || number < static_cast<double>(low) ||
      number > static_cast<double>(high))
    return std::nullopt;
  return static_cast<std::int64_t>(number);
}

std::optional<bool> Flag(std::u16string_view value) {
  const std::u16string upper = UpperCase(value);
  // The words match in any case. Other text must pass IsNumber, and then only zero gives false:
  // "0.0" is false, "2" is true, and "yes" fails.
  if (upper == u"TRUE") return true;
  if (upper == u"FALSE") return false;
  if (!IsNumber(value)) return std::nullopt;
  return LeadingNumber(value) != 0;
}

// The four member types a field can target; Store dispatches on the alternative held.
template <class Record>
using Member = std::variant<std::u16string Record::*, std::int16_t Record::*,
                            std::int32_t Record::*, bool Record::*>;

template <class Record>
struct Field {
  // Upper case, compared with the upper-cased key of the line.
  std::u16string_view key;
  Member<Record> member;
  unsigned traits = kNoTrait;
};

using C = TaskCreateItem;
// CREATE fields. Two keys may name one member, so either spelling fills it; a later non-empty line
// for the same member overwrites an earlier one.
constexpr Field<C> kCreateFields[] = {
    {u"TASKNAME", &C::TaskName, kUnquote},
    {u"TASKDESC", &C::TaskDesc},
    {u"TASKFOLDER", &C::TaskFolder, kUnquote},
    {u"TASKAUTHOR", &C::TaskAuthor},
    {u"ACTIONTYPE", &C::ActionType},
    {u"ACTIONEXE", &C::ActionExe, kUnquote},
    {u"ACTIONEXEARGS", &C::ActionExeArgs},
    {u"ACTIONEXEWORKINGDIRECTORY", &C::ActionExeWorkingDirectory, kUnquote},
    {u"ACTIONSHOWMSGTEXT", &C::ActionShowMsgText},
    {u"ACTIONSHOWMSGTITLE", &C::ActionShowMsgTitle},
    {u"ACTIONEMAILSERVER", &C::ActionEmailServer},
    {u"ACTIONEMAILFROM", &C::ActionEmailFrom},
    {u"ACTIONEMAILREPLYTO", &C::ActionEmailReplyTo},
    {u"ACTIONEMAILTO", &C::ActionEmailTo},
    {u"ACTIONEMAILSUBJECT", &C::ActionEmailSubject},
    {u"ACTIONEMAILBODY", &C::ActionEmailBody},
    {u"ACTIONEMAILATTACHMENT(0)", &C::ActionEmailAttachment, kUnquote},
    {u"ACTIONEMAILATTACHMENT", &C::ActionEmailAttachment, kUnquote},
    {u"LOGONTYPE", &C::LogonType},
    {u"GROUPID", &C::GroupId, kUnquote},
    {u"USERID", &C::UserId, kUnquote | kCurrentUser},
    {u"PW", &C::Password},
    {u"HIDDEN", &C::Hidden},
    {u"RUNELEVATED", &C::RunElevated},
    {u"RUNELEVATEDCREATEANYWAY", &C::RunElevatedCreateAnyway},
    {u"WAKETORUN", &C::WakeToRun},
    {u"DELETEEXPIREDTASKAFTER", &C::DeleteExpiredTaskAfter},
    {u"DELETEXPIREDTASKAFTER", &C::DeleteExpiredTaskAfter},
    {u"PRIORITY", &C::Priority},
    {u"EXECUTIONTIMELIMIT", &C::ExecutionTimeLimit},
    {u"BLOCKHARDTERMINATE", &C::BlockHardTerminate},
    {u"NOBATTERYSTART", &C::NoBatteryStart},
    {u"STOPIFGOINGONBATTERY", &C::StopIfGoingOnBattery},
    {u"STARTWHENAVAILABLE", &C::StartWhenAvailable},
    {u"RUNONLYIFIDLE", &C::RunOnlyIfIdle},
    {u"IDLEDURATION", &C::IdleDuration},
    {u"IDLEWAITTIMEOUT", &C::IdleWaitTimeout},
    {u"STOPONIDLEEND", &C::StopOnIdleEnd},
    {u"RESTARTONIDLE", &C::RestartOnIdle},
    {u"MULTIPLEINSTANCES", &C::MultipleInstances},
    {u"RESTARTCOUNT", &C::RestartCount},
    {u"RESTARTINTERVAL", &C::RestartInterval},
    {u"RUNONLYIFNETWORKAVAIL", &C::RunOnlyIfNetworkAvail},
    {u"NETWORKNAME", &C::NetworkName},
    {u"NETWORKID", &C::NetworkId},
    {u"TRIGGERTYPE", &C::TriggerType},
    {u"TRIGGERSTARTTIME", &C::TriggerStartTime, kTime},
    {u"TRIGGERSTOPTIME", &C::TriggerStopTime, kTime},
    {u"TRIGGERREPEATINTERVAL", &C::TriggerRepeatInterval},
    {u"TRIGGERREPEATDURATION", &C::TriggerRepeatDuration},
    {u"TRIGGERREPEATSTOPATDURATIONEND", &C::TriggerRepeatStopAtDurationEnd},
    {u"TRIGGERDAYSINTERVAL", &C::TriggerDaysInterval},
    {u"TRIGGERWEEKSINTERVAL", &C::TriggerWeeksInterval},
    {u"TRIGGERDAYSOFWEEK", &C::TriggerDaysOfWeek, kList},
    {u"TRIGGERDAYSOFMONTH", &C::TriggerDaysOfMonth, kList},
    {u"TRIGGERMONTHSOFYEAR", &C::TriggerMonthsOfYear, kList},
    {u"TRIGGERRUNONLASTDAYOFMONTH", &C::TriggerRunOnLastDayOfMonth},
    {u"TRIGGERRUNONLASTWEEKOFMONTH", &C::TriggerRunOnLastWeekOfMonth},
    {u"TRIGGERWEEKSOFMONTH", &C::TriggerWeeksOfMonth, kList},
    {u"TRIGGERDELAY", &C::TriggerDelay},
    {u"TRIGGERUSERID", &C::TriggerUserId, kCurrentUser},
    {u"TRIGGERSTATECHANGE", &C::TriggerStateChange, kNumberOnly},
};

using R = TaskRunItem;
// RUN fields: values are resolved with kRunNames and never fail the item.
constexpr Field<R> kRunFields[] = {
    {u"TASKNAME", &R::TaskName, kUnquote},  {u"TASKFOLDER", &R::TaskFolder, kUnquote},
    {u"EXEPARAMS", &R::ExeParams},          {u"SESSIONID", &R::SessionId},
    {u"EXTRAFLAGS", &R::ExtraFlags, kList}, {u"USERACCT", &R::UserAcct},
};

using D = TaskDeleteItem;
// DELETE fields: values are stored without name replacement and never fail the item.
constexpr Field<D> kDeleteFields[] = {
    {u"TASKNAME", &D::TaskName, kUnquote},
    {u"TASKFOLDER", &D::TaskFolder, kUnquote},
    {u"NOSTOP", &D::NoStop},
};

// Shared by all lines of one item, so TRIGGERSTARTTIME and TRIGGERSTOPTIME are converted against
// the same moment.
struct ParseState {
  RunContext& run;
  std::optional<port::LocalTime> now;  // read once, when a time needs it
  const port::LocalTime& Now() {
    if (!now) now = run.port.clock.GetLocalTime();
    return *now;
  }
};

// Stores a prepared value into its field; false when it does not convert.
template <class Record>
bool Store(Record& record, const Field<Record>& field, const std::u16string& value,
           ParseState& state) {
  // Text members always succeed. A time field is converted first; then CURRENT USER becomes the
  // console user's name while impersonating, else the current account.
  if (auto* text = std::get_if<std::u16string Record::*>(&field.member)) {
    std::u16string stored = value;
    if (field.traits & kTime) stored = ConvertTaskTime(value, state.Now());
    if ((field.traits & kCurrentUser) && EqualsIgnoringCase(value, u"CURRENT USER")) {
      const RunContext& run = state.run;
      stored = run.loggedOnUser.Impersonating ? run.accounts.ConsoleUserName
                                              : run.accounts.CurrentUserAccount;
    }
    record.*(*text) = stored;
    return true;
  }
  if (auto* flag = std::get_if<bool Record::*>(&field.member)) {
    const std::optional<bool> converted = Flag(value);
    if (!converted) return false;
    record.*(*flag) = *converted;
    return true;
  }
  // kNumberOnly rejects text that is not a plain number after name replacement; a resolved name
  // such as TASK_SESSION_LOCK, now "7", passes.
  if ((field.traits & kNumberOnly) && !IsNumber(value)) return false;
  if (auto* small = std::get_if<std::int16_t Record::*>(&field.member)) {
    const auto number = WholeNumber(value, INT16_MIN, INT16_MAX);
    if (!number) return false;
    record.*(*small) = static_cast<std::int16_t>(*number);
    return true;
  }
  // Only the int32 alternative is left here, so large is not null.
  auto* large = std::get_if<std::int32_t Record::*>(&field.member);
  const auto number = WholeNumber(value, INT32_MIN, INT32_MAX);
  if (!number) return false;
  record.*(*large) = static_cast<std::int32_t>(*number);
  return true;
}

// One line of an item: false when the item fails with it.
template <class Record, std::size_t N>
bool ParseLine(Record& record, const Field<Record> (&fields)[N], const std::u16string& key,
               std::u16string value, bool combineParts, bool strict, ParseState& state) {
  // The key matches in any case, and the first field with that key takes the line.
  const std::u16string upperKey = UpperCase(key);
  for (const Field<Record>& field : fields) {
    if (upperKey != field.key) continue;
    // Quotation marks are removed before trimming, so blanks that were inside quotes at either end
    // are trimmed too.
    if (field.traits & kUnquote) std::erase(value, u'"');
    value = Trim(value);
    // An empty value leaves the field as it was and does not fail the item.
    if (value.empty()) return true;
    // strict also serves as the create flag: CREATE lines resolve kCreateNames and DAY_n, RUN
    // lines kRunNames.
    if (combineParts) value = CombineParts(value, field.traits & kList, strict);
    // A value that does not convert fails the item only in strict mode.
    return Store(record, field, value, state) || !strict;
  }
  // Unknown keys are ignored.
  return true;
}

}  // namespace

// Turns "[date]T[time][zone]" into "yyyy-mm-ddThh:nn:ss" plus the zone, relative to now; any part
// it cannot read returns the value unchanged.
std::u16string ConvertTaskTime(const std::u16string& value, const port::LocalTime& now) {
  const Date today{now.year, now.month, now.day};
  const std::int64_t nowSeconds = now.hour * 3600 + now.minute * 60 + now.second;
  constexpr std::int64_t kDay = 86400;

  // Without a T the whole value is a time and the date is today; with one, the time part ends at
  // the next T, if any.
  const std::size_t t = value.find(u'T');
  const bool hasDate = t != std::u16string::npos;
  std::u16string datePart = hasDate ? value.substr(0, t) : std::u16string();
  std::u16string timePart = value;
  if (hasDate) {
    const std::size_t next = value.find(u'T', t + 1);
    timePart = value.substr(t + 1, next == std::u16string::npos ? next : next - t - 1);
  }

  const std::u16string upperTime = UpperCase(timePart);
  std::optional<std::int64_t> seconds;
  // Example: at 10:00:00, "NOW+90" gives 36000 + 5400 = 41400 seconds, 11:30:00. The double modulo
  // keeps the result within one day, also for negative minutes.
  if (Contains(upperTime, u"NOW+")) {
    const double minutes = NumberAfterNowPlus(upperTime);
    if (!std::isfinite(minutes) || std::fabs(minutes) > 1.0e12) return value;
    const auto later = static_cast<std::int64_t>(std::floor(nowSeconds + minutes * 60));
    seconds = ((later % kDay) + kDay) % kDay;
    // Cleared so that the '+' of "NOW+" is not taken as a zone below.
    timePart.clear();
  } else if (Trim(upperTime).empty() || Trim(upperTime) == u"NOW") {
    seconds = nowSeconds;
    timePart.clear();
  }
  std::u16string zone;
  // A zone starts at the first '+', else at the first '-', and is copied to the output as written:
  // "10:00-05:00" gives time "10:00" and zone "-05:00".
  if (const std::size_t plus = timePart.find(u'+'); plus != std::u16string::npos) {
    zone = timePart.substr(plus);
    timePart.erase(plus);
  }
  if (const std::size_t minus = timePart.find(u'-'); minus != std::u16string::npos) {
    zone = timePart.substr(minus) + zone;
    timePart.erase(minus);
  }
  if (!seconds) seconds = ParseTimeOfDay(timePart);
  if (!seconds) return value;

  Date date = today;
  const std::u16string upperDate = UpperCase(Trim(datePart));
  if (!hasDate) {
    date = today;
  } else if (upperDate.empty() || upperDate == u"NOW") {
    // With a T but no date, the next day is taken when the time has already passed today or a zone
    // was given.
    const bool tomorrow = !zone.empty() || *seconds < nowSeconds;
    date = CivilFromDays(DaysFromCivil(today) + (tomorrow ? 1 : 0));
  } else if (Contains(upperDate, u"NOW+")) {
    const double days = NumberAfterNowPlus(upperDate);
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return value;
    // Fractional days are cut toward zero; a result outside years 1 to 9999 returns the value
    // unchanged.
    date = CivilFromDays(DaysFromCivil(today) + static_cast<std::int64_t>(days));
    if (date.year < 1 || date.year > 9999) return value;
  } else if (const auto explicitDate = ParseDate(datePart)) {
    date = *explicitDate;
  } else {
    return value;
  }
  return FormatMoment(date, *seconds) + zone;
}

bool ParseTaskItem(RunContext& run, const std::u16string& itemText, const std::u16string& kind,
                   const std::u16string& separator, TaskItemRecords& records) {
  // Reset first, so on any return the records hold only what this item set, even when a line
  // failed halfway.
  records = TaskItemRecords();
  const std::u16string upperKind = UpperCase(Trim(kind));
  // An empty kind counts as CREATE; a kind other than CREATE, RUN or DELETE fails.
  const bool create = upperKind.empty() || upperKind == u"CREATE";
  if (!create && upperKind != u"RUN" && upperKind != u"DELETE") return false;
  // An empty separator succeeds with empty records.
  if (separator.empty()) return true;

  ParseState state{run, std::nullopt};
  // Lines end in CR LF. A line without the separator is skipped, and key and value split at its
  // first occurrence, so a value may itself contain the separator.
  for (const std::u16string_view rawLine : SplitAt(itemText, u"\r\n")) {
    const std::u16string line = Trim(rawLine);
    const std::size_t at = line.find(separator);
    if (at == std::u16string::npos) continue;
    const std::u16string key = Trim(std::u16string_view(line).substr(0, at));
    const std::u16string value = Trim(std::u16string_view(line).substr(at + separator.size()));
    bool ok = true;
    if (create)
      ok = ParseLine(records.create, kCreateFields, key, value, true, true, state);
    else if (upperKind == u"RUN")
      ok = ParseLine(records.run, kRunFields, key, value, true, false, state);
    else
      ok = ParseLine(records.remove, kDeleteFields, key, value, false, false, state);
    if (!ok) return false;
  }
  return true;
}

}  // namespace qoz
