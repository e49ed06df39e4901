// libFuzzer target over the uninstaller's command line: the definition's path and the switches
// (ParseCommandLine), the journal's switches, the forced language, the help and the run mode,
// on any argument text (UTF-8). It must end and raise nothing; the path and the journal's file
// are taken from the text itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/RunModes.h"
#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "uninstall/CommandLine.h"

namespace {

struct Bed {
  qoz::sim::SimMachine machine;
  qoz::sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  qoz::RunContext run{process.port()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bed* bed = new Bed();
  qoz::RunContext& run = bed->run;
  run.question = qoz::UninstQuestion{};
  run.CommandArguments = qoz::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  qoz::ParseCommandLine(run);
  const std::u16string& path = run.question.UninstallSettingsFile;
  if (!qoz::Contains(run.CommandArguments, path)) std::abort();

  const qoz::JournalSwitches journal = qoz::JournalSwitchesFromCommandLine(run.CommandArguments);
  if (!qoz::Contains(run.CommandArguments, journal.file)) std::abort();
  if (journal.preview && run.question.AutoUninstallMode == qoz::kFlagFalse) std::abort();

  (void)qoz::ForcedLanguageFromCommandLine(run.CommandArguments);
  (void)qoz::WantsCommandLineHelp(run.CommandArguments);
  (void)qoz::SelectRunMode(qoz::UpperCase(run.CommandArguments), u"qozun");
  return 0;
}
