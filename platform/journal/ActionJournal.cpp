/*
 * Turns journal entries into text lines. ActionName maps each Action to a fixed phrase by its enum
 * value. ActionJournal::Record keeps entries, each tagged with the current step, only while
 * active(). FormatJournalEntry joins the step, the action phrase, the subject, the optional detail
 * and an outcome word with " | ".
 */
#include "platform/journal/ActionJournal.h"

#include <array>

namespace qoz::journal {
namespace {

// Indexed by the Action's numeric value, so the order must follow the enum exactly;
// kRequestRestart, the last, fixes the size.
constexpr std::array<std::string_view, static_cast<std::size_t>(Action::kRequestRestart) + 1>
    kActionNames = {
        "delete file",
        "remove folder",
        "create folder",
        "write file",
        "copy file",
        "move file",
        "set attributes",
        "delete at restart",
        "replace at restart",
        "shell file operation",
        "set empty access list",
        "kept by the keep list",
        "refused by the deletion guard",
        "passed over",
        "kept as written after the installation",
        "create key",
        "set value",
        "set shared count",
        "delete value",
        "delete key",
        "registry link not followed",
        "start program",
        "program ended",
        "close process",
        "terminate process",
        "shut down processes",
        "create task",
        "run task",
        "stop task",
        "delete task",
        "change rights",
        "change security",
        "register server",
        "unregister server",
        "remove font",
        "add font",
        "show dialog",
        "request restart",
};

// Each char becomes one UTF-16 unit, which is right for the ASCII names and digits passed here.
std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::string_view ActionName(Action action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

void ActionJournal::Start(JournalMode mode, const port::LocalTime& now) {
  mode_ = mode;
  started_ = now;
}

void ActionJournal::Record(Action action, std::u16string subject, std::u16string detail,
                           std::uint32_t error) {
  // Calls made while the journal is inactive are dropped, not buffered.
  if (!active()) return;
  entries_.push_back({step_, action, std::move(subject), std::move(detail), error});
}

// Codes 2 and 3 both read "not found", 5 "access denied", 32 and 33 "in use"; any other, e.g.
// 1314, gives "failed (error 1314)".
std::u16string OutcomeText(std::uint32_t error) {
  switch (error) {
    case 0:
      return u"done";
    case 2:
    case 3:
      return u"not found";
    case 5:
      return u"access denied";
    case 32:
    case 33:
      return u"in use";
    default:
      return u"failed (error " + Widen(std::to_string(error)) + u")";
  }
}

std::u16string FormatJournalEntry(const JournalEntry& entry) {
  std::u16string line = Widen(entry.step);
  line += u" | ";
  line += Widen(ActionName(entry.action));
  line += u" | ";
  line += entry.subject;
  if (!entry.detail.empty()) {
    line += u" | ";
    line += entry.detail;
  }
  // A decision noted by the code that made it has no outcome of its own.
  if (entry.action == Action::kKeptByKeepList || entry.action == Action::kRefusedByGuard ||
      entry.action == Action::kPassedOverLine || entry.action == Action::kKeptNewerFile ||
      entry.action == Action::kRegistryLinkNotFollowed)
    return line;
  // E.g. "<step> | delete file | C:\a.txt | not found" for error 2.
  line += u" | ";
  line += OutcomeText(entry.error);
  return line;
}

}  // namespace qoz::journal
