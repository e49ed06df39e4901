// The translation table as the program carries it: resource RCDATA 20, UTF-16 text with a
// byte-order mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Port.h"

namespace qoz {

inline constexpr std::uint16_t kTranslationTableId = 20;

// The decoded text of the table (its byte-order mark removed, cut at a NUL); nullopt when the
// resource cannot be loaded.
std::optional<std::u16string> LoadTranslationText(Port& port);

}  // namespace qoz
