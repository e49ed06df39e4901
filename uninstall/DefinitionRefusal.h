// The three ways the definition file is refused, their messages, and whether the user sees
// them. Every refusal ends the run with exit code 0.
#pragma once

#include <string>
#include <string_view>

namespace qoz {

struct RunContext;

enum class DefinitionRefusal {
  kUnreadable,       // the file is missing or unreadable, or holds too many lines or entries
  kSectionsMissing,  // the program information markers are missing
  kIncomplete,       // no file entries, a number out of range, a full list, an open task block
};

// The English text of the unreadable-file message, as the translations hold it in text 11.
inline constexpr char16_t kUnreadableDefinitionMessage[] =
    u"Uninstall Error: The Uninstall file for the program you wish to uninstall could not be "
    u"found or accessed. Your program cannot be uninstalled.";

inline constexpr char16_t kSectionsMissingMessage[] =
    u"Uninstall Error: The Uninstall definition file for your program is missing the "
    u"<PROGRAMINFO> and/or <UNINSTALLFILES> sections.  Uninstall aborted.";

inline constexpr char16_t kIncompleteDefinitionMessage[] =
    u"Uninstall Error: The Uninstall definition file for the program is missing some of the "
    u"information needed to uninstall it.  Uninstall aborted.";

// The message of a refusal; `unreadableText` is the chosen language's text for an unreadable
// file (the other two messages are English in every language).
std::u16string DefinitionRefusalMessage(DefinitionRefusal refusal,
                                        std::u16string_view unreadableText);

// Whether the refusal is shown: an unreadable file ends an automatic run silently.
bool IsDefinitionRefusalShown(DefinitionRefusal refusal, bool automaticRun);

// Closes every open file, puts the message into TheCaptionLine, shows it when the refusal is
// shown, and ends the run with exit code 0.
[[noreturn]] void RefuseDefinition(RunContext& run, DefinitionRefusal refusal);

}  // namespace qoz
