// The conformance target of the native build: a process on a simulated 64-bit Windows 10.
#include <memory>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/conformance/SimProbePrograms.h"
#include "tests/conformance/Target.h"
#include "tests/support/QozunResources.h"

namespace qoz::testing {

ConformanceTarget& Target() {
  // The machine is created once and never freed, so it stays valid for the lambdas stored in the
  // target and for every test.
  static auto* machine = new sim::SimMachine(sim::WindowsRelease::k10, true);
  // The lambda runs only on the first call, building the machine's files and the test process once
  // for all tests.
  static ConformanceTarget target = [] {
    const std::u16string image = u"C:\\QozTests\\qozun_conformance.exe";
    machine->Files().PutFile(image, {'M', 'Z'});
    PutQozunResources(*machine, image);
    // The test program's own exports, as platform/win32/testing/ConformanceTarget.cpp has them.
    machine->AddExport(image, "QozProbeEntry", {});
    sim::SimExport hang;
    hang.hangs = true;
    machine->AddExport(image, "QozProbeHang", hang);
    machine->Files().MakeFolders(u"C:\\QozTests\\Scratch");
    machine->Files().PutFile(u"C:\\QozTests\\Scratch\\file.txt", {'x'});
    PutProbePrograms(*machine, u"C:\\QozTests");
    // The command line is the image path in quotes, so it names the program first.
    sim::SimProcess& process = machine->CreateProcess(image, u"\"" + image + u"\"");
    ConformanceTarget t;
    t.port = &process.port();
    t.simulated = true;
    t.scratchFolder = u"C:\\QozTests\\Scratch";
    t.scratchFile = u"C:\\QozTests\\Scratch\\file.txt";
    // Removes the link key itself without following it. The path is split at its last backslash,
    // and the child is erased by its upper-cased name; for example, ...\QozConformanceLinks\Link
    // erases LINK from the parent key.
    t.deleteRegistryLink = [](const std::u16string& machinePath) {
      const std::size_t slash = machinePath.rfind(u'\\');
      sim::SimRegKeyNode* parent = machine->RegistryTree().Find(machinePath.substr(0, slash));
      if (parent != nullptr) parent->subkeys.erase(UpperCase(machinePath.substr(slash + 1)));
    };
    t.makeJunction = [](const std::u16string& link, const std::u16string& target) {
      machine->Files().AddJunction(link, target);
      // Always reports success.
      return true;
    };
    return t;
  }();
  return target;
}

}  // namespace qoz::testing
