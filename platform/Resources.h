// The port's access to the running program's own resources: the translation table, the
// dialog images and the tools the program carries inside its executable.
//
// A resource is found by its type and its name, each either a number (MAKEINTRESOURCE) or a
// text, as FindResourceW takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// RT_RCDATA: raw data of the program's own format.
inline constexpr std::uint16_t kRtRcData = 10;

// A resource type or name: a number, or a text when `text` is not empty.
struct ResourceId {
  std::uint16_t number = 0;
  std::u16string text;

  static ResourceId Number(std::uint16_t n) { return {n, {}}; }
  static ResourceId Text(std::u16string t) { return {0, std::move(t)}; }
  bool IsNumber() const { return text.empty(); }
  bool operator==(const ResourceId&) const = default;
};

class Resources {
 public:
  virtual ~Resources() = default;

  // FindResourceW, LoadResource, LockResource and SizeofResource on the running executable:
  // a copy of the resource's bytes. ERROR_RESOURCE_TYPE_NOT_FOUND when the executable has no
  // resource of that type, ERROR_RESOURCE_NAME_NOT_FOUND when it has the type but not the
  // name, ERROR_RESOURCE_DATA_NOT_FOUND when it has no resources at all.
  virtual Result<std::vector<std::uint8_t>> LoadModuleResource(const ResourceId& type,
                                                               const ResourceId& name) = 0;
};

}  // namespace qoz::port
