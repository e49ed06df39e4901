// The miscellaneous section's keys and blocks: the installation's language, patches, backup
// folder numbers, shell and process options, the closing web page (kept with a chance of 1 in
// n under "<RANDOM>"), account-right changes, access-control command lines and scheduled-task
// blocks.
#pragma once

#include <functional>

#include "definition/DefinitionSections.h"
#include "definition/KeyLine.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// A uniform random fraction in [0, 1).
using RandomFraction = std::function<double()>;

// Reads the lines of the miscellaneous section: each key of the section on every line, a task
// block whole (its closing line may lie beyond the section). False when a small integer is out
// of range, a list is full, or a task block has no closing line.
[[nodiscard]] bool ParseMiscellaneousSection(const DefinitionReading& reading,
                                             UninstallDefinition& definition,
                                             const RandomFraction& random);

// Applies every key of definition line `n` of the miscellaneous section. A line that opens a
// task block reads the block whole and sets `taskClosing` to its closing line's number (reading
// resumes after it). False when the definition is to be refused.
[[nodiscard]] bool ApplyMiscellaneousLine(const DefinitionReading& reading, std::size_t n,
                                          UninstallDefinition& definition,
                                          const RandomFraction& random, std::size_t& taskClosing);

// The value of a task block's "APPLIESTO:" line applied to `appliesTo`, and of its
// "NADOWHERE:" line to `nonAdminWhere` (the values are upper-cased).
void ApplyTaskAppliesTo(std::u16string_view value, std::int16_t& appliesTo);
void ApplyTaskNonAdminWhere(std::u16string_view value, std::int16_t& nonAdminWhere);

// The language name of a language number (100 "ENGLISH" ... 1200 "RUSSIAN"); empty for others.
std::u16string LanguageNameOfNumber(std::int16_t number);

}  // namespace qoz
