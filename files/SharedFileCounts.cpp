#include "files/SharedFileCounts.h"

#include <algorithm>
#include <vector>

#include "base/LeadingNumber.h"
#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "files/DeletionGuard.h"

namespace qoz {
namespace {

constexpr char16_t kSharedDllsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The program's own view last: a Windows that knows no view flags opens the key without them.
constexpr std::uint32_t kViews[] = {port::kKeyRead | port::kKeyWow64_64Key,
                                    port::kKeyRead | port::kKeyWow64_32Key, port::kKeyRead};

// A value that is not a count of 0 or less: a number, the leading number of a text (empty text
// is 0), or data of another type.
bool CountsAboveZero(port::Registry& registry, port::RegKey key, const std::u16string& name) {
  const auto info = registry.RegQueryValueExW(key, name, 0);
  if (!info.ok()) return false;
  const std::uint32_t type = info.value.type;
  if (type != port::kRegDword && type != port::kRegSz && type != port::kRegExpandSz) return true;
  const auto value =
      registry.RegQueryValueExW(key, name, std::max<std::uint32_t>(info.value.size, 4));
  if (!value.ok()) return true;
  if (type != port::kRegDword) return LeadingNumber(FromUtf16LeBytes(value.value.data)) > 0;
  std::uint32_t number = 0;
  for (std::size_t i = std::min<std::size_t>(value.value.data.size(), 4); i-- > 0;)
    number = (number << 8) | value.value.data[i];
  return static_cast<std::int32_t>(number) > 0;
}

// The name as ComparablePath compares it, after "/" became "\", doubled backslashes (after a
// share's leading two) one, and each name lost its trailing dots and blanks; a name with an 8.3
// part or a "." or ".." is looked up on the disk first.
std::u16string ResolvedName(RunContext& run, const std::u16string& name) {
  std::u16string text = Trim(name);
  if (text.find(u'~') != std::u16string::npos || HasDotSegments(text))
    text = ResolvePath(run, text).path;
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  const std::size_t rootLength = StartsWith(text, u"\\\\") ? 2 : 0;
  std::u16string result = text.substr(0, rootLength);
  for (std::size_t from = rootLength; from <= text.size();) {
    std::size_t end = text.find(u'\\', from);
    if (end == std::u16string::npos) end = text.size();
    std::u16string part = text.substr(from, end - from);
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (!part.empty()) result += (result.size() > rootLength ? u"\\" : u"") + part;
    from = end + 1;
  }
  return ComparablePath(result);
}

}  // namespace

SharedFileCounts::SharedFileCounts(RunContext& run) {
  port::Registry& registry = run.port.registry;
  for (const std::uint32_t access : kViews) {
    const auto opened = registry.RegOpenKeyExW(port::kHkeyLocalMachine, kSharedDllsKey, 0, access);
    if (!opened.ok()) continue;
    const ScopedRegKey key(registry, opened.value);
    for (std::uint32_t index = 0;; ++index) {
      const auto name = registry.RegEnumValueW(key.get(), index);
      if (!name.ok()) break;
      if (!Trim(name.value).empty() && CountsAboveZero(registry, key.get(), name.value))
        counted_.insert(ResolvedName(run, name.value));
    }
  }
}

bool SharedFileCounts::Counts(RunContext& run, const std::u16string& file) const {
  return !counted_.empty() && counted_.contains(ResolvedName(run, file));
}

}  // namespace qoz
