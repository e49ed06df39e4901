// Permission names of -ace (p:) and the access masks they stand for, per object type, with
// the inheritance an ACE gets when i: is not given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/acltool/AclRequest.h"

namespace qoz::acltool {

// The OR of the named rights, or nullopt when one name is unknown for the type (names are
// compared without regard to case, but exactly: "read " is unknown).
std::optional<std::uint32_t> PermissionMask(ObjectType type,
                                            const std::vector<std::u16string>& names);

// The exit code for an unknown permission name of the type (7 files, 9 registry, 10 services).
int BadPermissionExitCode(ObjectType type);

// ACE flags an ACE gets without i:: files OI|CI, or CI alone when list_folder is among the
// names; registry keys CI; services none.
std::uint8_t DefaultInheritance(ObjectType type, const std::vector<std::u16string>& names);

}  // namespace qoz::acltool
