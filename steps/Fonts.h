// Fonts among the installed files: whether a font file is loaded in the session (then it must
// be unloaded before it can be deleted), and loading and registering a font file again.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// What InstallFont answers for a font that was loaded already.
inline constexpr std::int32_t kFontLoadedAlready = -2;

// Whether GDI knows the font file as loaded (it answers for its description).
bool FontIsLoaded(RunContext& run, const std::u16string& path);

// Loads the font file and registers it in the Fonts key of HKEY_LOCAL_MACHINE (SOFTWARE,
// MICROSOFT, WINDOWS NT, CURRENTVERSION, Fonts): value name the font's description (its file name
// up to the first "." when GDI gives none), with " (TrueType)" for a ".TTF" file whose description
// lacks it, and the data `fileName`; in the 64-bit view on 64-bit Windows, then in the 32-bit view,
// which stays current. The number of fonts added, or kFontLoadedAlready (nothing done).
std::int32_t InstallFont(RunContext& run, const std::u16string& path,
                         const std::u16string& fileName);

}  // namespace qoz
