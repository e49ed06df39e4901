/*
 * Turns the run's action journal into the uninstall log, or into the preview report, and writes it
 * to disk. StartJournal must run first: it picks the file, stores it in run.JournalFile and starts
 * the journal in preview or record mode. NoteInJournal then adds entries as the run goes. At the
 * end, WriteUninstallLog builds the whole text with UninstallLogText, converts it to UTF-8 and
 * writes it while the journal is paused.
 */
#include "core/UninstallLog.h"

#include <algorithm>
#include <cstdio>

#include "base/Text.h"

namespace qoz {
namespace {

using journal::JournalMode;

std::u16string Number(long long value) { return FromUtf8(std::to_string(value)); }

// Each field has a fixed width, so 9 h 5 min 3 s prints as 09:05:03 and year 123 as 0123.
std::u16string TimeText(const port::LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return FromUtf8(text);
}

// Major 6, minor 1 and service pack 1 on 64-bit Windows give "6.1, service pack 1, 64-bit". A
// version never read (major 0) gives "unknown".
std::u16string WindowsText(const WindowsVersion& windows) {
  if (!windows.IsKnown()) return u"unknown";
  std::u16string text = Number(windows.MajorVersion) + u"." + Number(windows.MinorVersion);
  if (windows.ServicePackMajor > 0) text += u", service pack " + Number(windows.ServicePackMajor);
  text += windows.Is64BitWindows ? u", 64-bit" : u", 32-bit";
  return text;
}

std::u16string AccountText(const AccountState& accounts) {
  std::u16string text =
      accounts.CurrentUserAccount.empty() ? u"unknown" : accounts.CurrentUserAccount;
  text += accounts.UserIsAdministrator ? u" (administrator)" : u" (standard user)";
  return text;
}

}  // namespace

void StartJournal(RunContext& run, bool preview, std::u16string file) {
  // A run without a journal writes nothing. A record run without a named file also writes nothing,
  // but a preview always gets a file.
  if (run.journal == nullptr || (!preview && file.empty())) return;
  if (preview && file.empty()) {
    const Result<std::u16string> temp = run.port.system.GetEnvironmentVariableW(u"TEMP");
    // When TEMP cannot be read, the current directory is used. Trailing backslashes are stripped
    // so the join has exactly one: "C:\Temp\" becomes "C:\Temp\qozun-preview.txt".
    std::u16string folder = temp.ok() ? temp.value : run.port.system.GetCurrentDirectoryW();
    while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    file = folder + u"\\qozun-preview.txt";
  }
  run.JournalFile = std::move(file);
  run.journal->Start(preview ? JournalMode::kPreview : JournalMode::kRecord,
                     run.port.clock.GetLocalTime());
}

std::u16string UninstallLogText(const RunContext& run, std::int16_t exitCode,
                                const port::LocalTime& ended) {
  // The journal is dereferenced unchecked; WriteUninstallLog tests for null before building the
  // text.
  const journal::ActionJournal& journal = *run.journal;
  const bool preview = journal.mode() == JournalMode::kPreview;
  const UninstallDefinition& definition = run.definition;
  std::u16string text =
      preview ? u"qozun uninstall preview: nothing was changed\r\n" : u"qozun uninstall log\r\n";
  text += u"Program: " + definition.ProgramName + definition.ProgramVersionText + u" (" +
          definition.ProgramType + u")\r\n";
  text += u"Uninstaller: " + run.own.OwnFolder + u"\\" + run.own.OwnBaseName + u".exe, version " +
          Number(run.own.OwnVersionMajor) + u"." + Number(run.own.OwnVersionMinor) + u"\r\n";
  text += u"Definition: " + run.question.UninstallSettingsFile + u"\r\n";
  text += u"Windows: " + WindowsText(run.windows) + u"\r\n";
  text += u"Account: " + AccountText(run.accounts) + u"\r\n";
  text += u"Switches: " + run.CommandArguments + u"\r\n";
  text += u"Started: " + TimeText(journal.started()) + u"\r\n";
  text += u"Ended: " + TimeText(ended) + u"\r\n";
  text += (preview ? u"Exit code of the uninstall: " : u"Exit code: ") + Number(exitCode) + u"\r\n";
  // The count line ends with an extra CR LF, which makes the blank line between the header and the
  // actions.
  text += u"Actions: " + Number(static_cast<long long>(journal.entries().size())) + u"\r\n\r\n";
  for (const journal::JournalEntry& entry : journal.entries())
    text += journal::FormatJournalEntry(entry) + u"\r\n";
  return text;
}

bool WriteUninstallLog(RunContext& run, std::int16_t exitCode) {
  // An off journal or an empty file name returns false, the same result as a failed write.
  if (run.journal == nullptr || run.journal->mode() == JournalMode::kOff || run.JournalFile.empty())
    return false;
  const std::string bytes = ToUtf8(UninstallLogText(run, exitCode, run.port.clock.GetLocalTime()));
  // The pause is held until the function returns, so creating, writing and closing the file all
  // happen under it.
  journal::JournalPause pause(run.journal);
  port::FileSystem& files = run.port.files;
  const Result<Handle> file =
      files.CreateFileW(run.JournalFile, port::kGenericWrite, 0, port::kCreateAlways, 0);
  if (!file.ok()) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  bool written = true;
  // Writes chunks of at most 1 MiB (1u << 20) so each count fits 32 bits: 2.5 MiB goes out as 1, 1
  // and 0.5 MiB. A partial write advances by what was written. A failed or zero-byte write ends
  // the loop with false.
  for (std::size_t at = 0; at < bytes.size() && written;) {
    const auto chunk =
        static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
    const Result<std::uint32_t> wrote = files.WriteFile(file.value, data + at, chunk);
    written = wrote.ok() && wrote.value > 0;
    if (written) at += wrote.value;
  }
  (void)run.port.system.CloseHandle(file.value);
  return written;
}

void NoteInJournal(RunContext& run, journal::Action action, const std::u16string& subject,
                   const std::u16string& detail) {
  // Without a journal the note is dropped.
  if (run.journal != nullptr) run.journal->Record(action, subject, detail);
}

}  // namespace qoz
