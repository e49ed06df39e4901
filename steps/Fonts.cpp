/*
 * Checks whether a font is loaded by asking GDI for its description. Installs a font by loading
 * it, deriving the registry value name from that description, and writing the same value into each
 * registry view in turn. The value name is worked out after AddFontResourceW, since the same
 * description query fails for a font that is not loaded yet.
 */
#include "steps/Fonts.h"

#include <variant>

#include "base/Text.h"
#include "core/RunContext.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

constexpr char16_t kFontsKey[] = u"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts";
constexpr std::uint32_t kDescriptionChars = 255;

// The name the font is registered under.
std::u16string FontValueName(RunContext& run, const std::u16string& path,
                             const std::u16string& fileName) {
  std::u16string description;
  const auto info =
      run.port.fonts.GetFontResourceInfoW(path, kDescriptionChars, port::kFontInfoDescription);
  // The description ends at its first NUL; anything after it is dropped.
  if (info.ok()) description = info.value.substr(0, info.value.find(u'\0'));
  // An empty description would name the key's default value; the file name stands in for it.
  if (description.empty()) description = fileName.substr(0, fileName.find(u'.'));
  // For example, C:\F\arial.ttf with no GDI description gives "arial (TrueType)"; both tests
  // ignore case and match anywhere in the text.
  if (Contains(UpperCase(path), u".TTF") && !Contains(UpperCase(description), u"(TRUETYPE)"))
    description += u" (TrueType)";
  return description;
}

}  // namespace

bool FontIsLoaded(RunContext& run, const std::u16string& path) {
  return run.port.fonts.GetFontResourceInfoW(path, kDescriptionChars, port::kFontInfoDescription)
      .ok();
}

std::int32_t InstallFont(RunContext& run, const std::u16string& path,
                         const std::u16string& fileName) {
  if (FontIsLoaded(run, path)) return kFontLoadedAlready;
  // This count is what the function returns, whether or not the registry writes succeed, since
  // their answers are discarded.
  const std::int32_t added = run.port.fonts.AddFontResourceW(path);
  const std::u16string valueName = FontValueName(run, path, fileName);
  const std::variant<std::u16string, std::int32_t> data = fileName;
  if (run.windows.Is64BitWindows) {
    SetRegView64(run.registry);
    int kind = kRegKindText;
    (void)SetRegValue(run, port::kHkeyLocalMachine, kFontsKey, valueName, data, kind);
  }
  SetRegView32(run.registry);
  int kind = kRegKindText;
  (void)SetRegValue(run, port::kHkeyLocalMachine, kFontsKey, valueName, data, kind);
  return added;
}

}  // namespace qoz
