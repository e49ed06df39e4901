// A process of qozun on a simulated machine in which a test calls the language, font and
// notice routines directly, with qozun's own resources or a translation table of the test's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Bed.h"

namespace qoz::testing {

// A translation table as the resource holds it: the UTF-8 text as UTF-16 little-endian with
// a byte-order mark and CR LF line ends.
std::vector<std::uint8_t> TableResource(std::string_view utf8);

class LanguageRun : public ProcessBed {
 public:
  static constexpr char16_t kImage[] = u"C:\\Windows\\Temp\\qozun.exe";

  explicit LanguageRun(sim::WindowsRelease release = sim::WindowsRelease::k10);

  // Replaces the translation table of the executable with `utf8` (see TableResource).
  void UseTable(std::string_view utf8);

  // Runs `body` in the process; the exit code when it ended the process.
  std::optional<std::uint32_t> Do(const std::function<void()>& body);

  // LoadLanguage in the process.
  std::optional<std::uint32_t> Load(const std::u16string& name);
};

}  // namespace qoz::testing
