/*
 * Serves the process's font calls against the machine-wide table of loaded font files. Find
 * resolves a path through the process's view to a file node and keys it by its upper-cased full
 * path, so different spellings of one file share one load count. Adding raises that count and
 * removing lowers it, and a file's description is readable only while its count exists. Font data
 * comes from the node's image, so it travels with the file.
 */
#include "platform/sim/SimFonts.h"

#include <optional>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// The key of a font file in the machine's loaded fonts, and the file; nullopt when the path
// leads to no file.
struct FontFile {
  std::u16string key;
  const SimNode* node = nullptr;
};

// Returns nullopt for an unresolvable path, a missing node or a folder, so callers can treat all
// three as file-not-found.
std::optional<FontFile> Find(SimProcess& process, const std::u16string& path) {
  const auto resolved = ResolvePath(process, path);
  if (!resolved.ok()) return std::nullopt;
  const SimNode* node = process.machine().Files().Locate(resolved.value).node;
  if (node == nullptr || node->isFolder) return std::nullopt;
  return FontFile{UpperCase(FullPath(resolved.value)), node};
}

}  // namespace

Result<std::u16string> SimFonts::GetFontResourceInfoW(const std::u16string& path,
                                                      std::uint32_t bufferChars,
                                                      std::uint32_t queryType) {
  using R = Result<std::u16string>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetFontResourceInfoW))
    return R::Failure(*error);
  // Only the description query is supported; any other query type fails before the path is even
  // looked at.
  if (queryType != port::kFontInfoDescription) return R::Failure(winerr::kInvalidParameter);
  const auto file = Find(process_, path);
  if (!file) return R::Failure(winerr::kFileNotFound);
  // A file that is not a font, or a font that is not currently loaded, gives invalid-parameter,
  // not file-not-found.
  if (!file->node->image.font || !machine.loadedFonts.contains(file->key))
    return R::Failure(winerr::kInvalidParameter);
  return R::Success(file->node->image.font->description.substr(0, bufferChars));
}

std::int32_t SimFonts::AddFontResourceW(const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::AddFontResourceW)) return 0;
  const auto file = Find(process_, path);
  if (!file || !file->node->image.font) return 0;
  // Counted per file, so two adds need two removes; while the key is present the machine's
  // heldByProgram treats the file as in use.
  ++machine.loadedFonts[file->key];
  return file->node->image.font->faces;
}

bool SimFonts::RemoveFontResourceW(const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::RemoveFontResourceW)) return false;
  const auto file = Find(process_, path);
  if (!file) return false;
  const auto loaded = machine.loadedFonts.find(file->key);
  if (loaded == machine.loadedFonts.end()) return false;
  // Each remove takes one load, and the entry disappears at zero.
  if (--loaded->second <= 0) machine.loadedFonts.erase(loaded);
  return true;
}

}  // namespace qoz::sim
