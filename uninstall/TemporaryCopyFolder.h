// The folder that a copying run makes for its working copy: a new folder under the temporary
// folder with a name nobody can know in advance, so that nothing placed there beforehand (a
// program of that name, a library beside it) is what the copy starts with.
#pragma once

#include <optional>
#include <string>

#include "platform/System.h"

namespace qoz {

// The folder names begin with this; 16 hexadecimal digits of the system's random source follow.
inline constexpr char16_t kTemporaryCopyFolderPrefix[] = u"qozun-";

// A fresh folder name; nullopt when the system gives no random numbers.
std::optional<std::u16string> DrawTemporaryCopyFolderName(port::System& system);

// Whether `folder` is such a folder directly under `tempFolder`.
bool IsTemporaryCopyFolder(const std::u16string& folder, const std::u16string& tempFolder);

}  // namespace qoz
