/*
 * Loads a resource of the simulated process from the table carried by the file at its image path,
 * after a fault queued for FindResourceW has had its chance to fail the call. Both levels of the
 * table, type and then name, are looked up by ResourceKey, and each missing level gives its own
 * error.
 */
#include "platform/sim/SimResources.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

// The number 10 gives "#10"; a text name such as "Icon" gives its upper-cased form, so lookups of
// text names ignore case.
std::u16string ResourceKey(const port::ResourceId& id) {
  if (!id.IsNumber()) return UpperCase(id.text);
  std::u16string key = u"#";
  for (char c : std::to_string(id.number)) key += static_cast<char16_t>(c);
  return key;
}

Result<std::vector<std::uint8_t>> SimResources::LoadModuleResource(const port::ResourceId& type,
                                                                   const port::ResourceId& name) {
  using R = Result<std::vector<std::uint8_t>>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::FindResourceW)) return R::Failure(*error);
  // The resources of the file at the process's image path.
  const SimNode* image = machine.Files().Find(process_.imagePath);
  // A missing image and an image without resources both give the data-not-found error; the type
  // and name errors only come once a table exists.
  if (image == nullptr || image->image.resources.empty())
    return R::Failure(winerr::kResourceDataNotFound);
  const auto& resources = image->image.resources;
  const auto byType = resources.find(ResourceKey(type));
  if (byType == resources.end()) return R::Failure(winerr::kResourceTypeNotFound);
  const auto byName = byType->second.find(ResourceKey(name));
  if (byName == byType->second.end()) return R::Failure(winerr::kResourceNameNotFound);
  return R::Success(byName->second);
}

}  // namespace qoz::sim
