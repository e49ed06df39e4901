/*
 * Records each program started by any of four routes, with its command line or file and
 * parameters, and in a preview starts nothing. Preview starts get a handle from c_.handles and a
 * made-up process ID, and the wait and exit-code calls answer such handles at once with success
 * and exit code 0. Real starts that return a process handle stay in c_.startedPrograms until
 * GetExitCodeProcess first sees them ended, which records the exit code.
 */
#include "platform/journal/JournalingPrograms.h"

#include <string>

namespace qoz::journal {
namespace {

// ShellExecuteW's instance values of 32 and below are its errors; 0 is its "out of memory".
constexpr std::uintptr_t kLastShellError = 32;
// What ShellExecuteW answers for a program it started.
constexpr std::uintptr_t kShellStarted = 42;

std::u16string Number(std::uint32_t number) {
  const std::string text = std::to_string(number);
  return {text.begin(), text.end()};
}

// The program as the journal names it: the file and its parameters.
std::u16string ShellCommand(const std::u16string& file, const std::u16string& parameters) {
  return parameters.empty() ? file : file + u" " + parameters;
}

// An empty verb or "open" adds nothing; "runas" gives "verb runas".
std::u16string ShellDetail(const std::u16string& verb) {
  return verb.empty() || verb == u"open" ? std::u16string() : u"verb " + verb;
}

constexpr char16_t kAsTokenUser[] = u"as the token's user";

}  // namespace

void JournalingPrograms::Started(const std::u16string& program, std::u16string detail,
                                 Handle process, std::uint32_t error) {
  c_.journal.Record(Action::kStartProgram, program, std::move(detail), error);
  // Only a successful start that returned a nonzero handle is tracked for its exit.
  if (error == 0 && process != 0) c_.startedPrograms[process] = program;
}

port::StartedProcess JournalingPrograms::PreviewStart(const std::u16string& program,
                                                      std::u16string detail) {
  // IDs step by 4 from nextPreviewProcessId_, so n is followed by n+4; the preview start is
  // recorded with no error.
  const port::StartedProcess started{c_.handles.Allocate(), nextPreviewProcessId_};
  nextPreviewProcessId_ += 4;
  c_.journal.Record(Action::kStartProgram, program, std::move(detail));
  return started;
}

Result<port::StartedProcess> JournalingPrograms::CreateProcessW(const port::ProcessStart& start) {
  if (!c_.journal.active()) return inner_.CreateProcessW(start);
  if (c_.journal.previewing())
    return Result<port::StartedProcess>::Success(PreviewStart(start.commandLine, {}));
  Result<port::StartedProcess> started = inner_.CreateProcessW(start);
  // Failed starts are recorded too, with their error; Started tracks the handle only when the
  // error is 0.
  Started(start.commandLine, {}, started.value.process, started.error);
  return started;
}

Result<port::StartedProcess> JournalingPrograms::CreateProcessWithTokenW(
    Handle token, const port::ProcessStart& start) {
  if (!c_.journal.active()) return inner_.CreateProcessWithTokenW(token, start);
  if (c_.journal.previewing())
    return Result<port::StartedProcess>::Success(PreviewStart(start.commandLine, kAsTokenUser));
  Result<port::StartedProcess> started = inner_.CreateProcessWithTokenW(token, start);
  Started(start.commandLine, kAsTokenUser, started.value.process, started.error);
  return started;
}

Result<Handle> JournalingPrograms::ShellExecuteExW(const port::ShellExecution& execution) {
  if (!c_.journal.active()) return inner_.ShellExecuteExW(execution);
  const std::u16string program = ShellCommand(execution.file, execution.parameters);
  if (c_.journal.previewing())
    return Result<Handle>::Success(PreviewStart(program, ShellDetail(execution.verb)).process);
  Result<Handle> started = inner_.ShellExecuteExW(execution);
  Started(program, ShellDetail(execution.verb), started.value, started.error);
  return started;
}

std::uintptr_t JournalingPrograms::ShellExecuteW(const std::u16string& verb,
                                                 const std::u16string& file,
                                                 const std::u16string& parameters,
                                                 const std::u16string& directory, int show) {
  if (!c_.journal.active()) return inner_.ShellExecuteW(verb, file, parameters, directory, show);
  const std::u16string program = ShellCommand(file, parameters);
  if (c_.journal.previewing()) {
    c_.journal.Record(Action::kStartProgram, program, ShellDetail(verb));
    // kShellStarted is above kLastShellError, so a caller testing for a value above 32 sees a
    // success.
    return kShellStarted;
  }
  const std::uintptr_t instance = inner_.ShellExecuteW(verb, file, parameters, directory, show);
  std::uint32_t error = 0;
  // Values 1 to 32 are recorded as errors of that value and 0 becomes kNotEnoughMemory; 2 records
  // error 2, while 42 records success.
  if (instance <= kLastShellError)
    error = instance == 0 ? winerr::kNotEnoughMemory : static_cast<std::uint32_t>(instance);
  c_.journal.Record(Action::kStartProgram, program, ShellDetail(verb), error);
  return instance;
}

std::uint32_t JournalingPrograms::WaitForSingleObject(Handle process, std::uint32_t milliseconds) {
  // Preview handles are reported as already signalled, so waiting on a preview start never blocks.
  if (c_.handles.Owns(process)) return port::kWaitObject0;
  return inner_.WaitForSingleObject(process, milliseconds);
}

Result<std::uint32_t> JournalingPrograms::GetExitCodeProcess(Handle process) {
  if (c_.handles.Owns(process)) return Result<std::uint32_t>::Success(0);
  Result<std::uint32_t> code = inner_.GetExitCodeProcess(process);
  // Failures, processes still running and an empty table skip the lookup; each program's end is
  // recorded once, since its entry is then erased.
  if (!code.ok() || code.value == port::kStillActive || c_.startedPrograms.empty()) return code;
  const auto started = c_.startedPrograms.find(process);
  if (started != c_.startedPrograms.end()) {
    c_.journal.Record(Action::kProgramEnded, started->second, u"exit code " + Number(code.value));
    c_.startedPrograms.erase(started);
  }
  return code;
}

}  // namespace qoz::journal
