/*
 * Sets up a one-process test machine where the language routines can be called directly. The
 * constructor puts the executable and qozun's resources on the simulated disk, then fills the run
 * context's Windows version and ClearType state. UseTable swaps in a test's translation table, and
 * Load runs LoadLanguage inside the process through Do.
 */
#include "tests/support/LanguageRun.h"

#include "base/Text.h"
#include "tests/support/QozunResources.h"
#include "ui/ClearType.h"
#include "ui/LoadLanguage.h"

namespace qoz::testing {

std::vector<std::uint8_t> TableResource(std::string_view utf8) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t c : FromUtf8(utf8)) {
    // Each line feed gets a carriage return first, so "a\nb" becomes FF FE 61 00 0D 00 0A 00 62
    // 00.
    if (c == u'\n') {
      bytes.push_back(u'\r');
      bytes.push_back(0);
    }
    // Low byte first, then high byte, matching the little-endian order the byte-order mark
    // announces.
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

LanguageRun::LanguageRun(sim::WindowsRelease release) : ProcessBed(release, true, kImage) {
  run.files.LongPathMode = false;  // the language routines run before the start sets it
  machine.Files().PutExecutable(kImage, 1, 0);
  PutQozunResources(machine, kImage);
  IdentifyWindows(run.port.system, run.windows);
  run.ClearTypeEnabled = DetectClearType(run.port.ui, run.windows);
}

void LanguageRun::UseTable(std::string_view utf8) {
  // The table is the RCDATA resource numbered 20 of the executable.
  machine.PutResource(kImage, port::ResourceId::Number(port::kRtRcData),
                      port::ResourceId::Number(20), TableResource(utf8));
}

std::optional<std::uint32_t> LanguageRun::Do(const std::function<void()>& body) {
  return process.Run([&](Port&) { body(); });
}

std::optional<std::uint32_t> LanguageRun::Load(const std::u16string& name) {
  return Do([&] { LoadLanguage(run, name); });
}

}  // namespace qoz::testing
