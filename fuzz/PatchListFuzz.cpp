// libFuzzer target over the rewriting of the patch list ("qozpatch.dat") when a patch goes:
// the first byte picks the patch removed and what it includes, the rest is the list's bytes.
// It must end and raise nothing, and change nothing on the machine but the list itself (its
// temporary copy gone again).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"
#include "steps/PatchList.h"

namespace {

constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";
constexpr char16_t kList[] = u"C:\\Program Files\\Sample\\qozpatch.dat";

constexpr const char16_t* kNames[] = {u"Fix A", u"Fix B", u"", u"fix a", u"Fix/*\\B"};
constexpr const char16_t* kVersions[] = {u" 1.0", u" 1.1", u"", u" "};
constexpr const char16_t* kIncluded[] = {u"", u"Fix A", u"Fix A,Fix B", u",,", u"Fix C, Fix A"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  qoz::sim::SimMachine machine;
  machine.Files().MakeFolders(kFolder);
  machine.Files().PutFile(kList, std::vector<std::uint8_t>(data + 1, data + size));
  const qoz::sim::SimSnapshot before = machine.Snapshot();

  qoz::sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  (void)process.Run([&](qoz::Port& port) {
    qoz::RunContext run(port);
    run.question.ActualCurDir = kFolder;
    run.definition.ProgramType = (pick & 0x80) != 0 ? u"Application" : u"Patch";
    run.definition.ProgramName = kNames[pick % std::size(kNames)];
    run.definition.ProgramVersionText = kVersions[(pick / 5) % std::size(kVersions)];
    run.definition.PatchesIncluded = kIncluded[(pick / 20) % std::size(kIncluded)];
    qoz::RewritePatchList(run);
  });

  for (const qoz::sim::SimDifference& difference : qoz::sim::Diff(before, machine.Snapshot()))
    if (difference.path != kList) std::abort();
  return 0;
}
