// Environment variables and the working folder.
#pragma once

#include <string>

#include "platform/System.h"

namespace qoz {

// The variable's value, or empty text when it is not set.
std::u16string GetEnvironmentText(port::System& system, const std::u16string& name);

// Whether the working folder could be changed to `path`.
bool SetWorkingFolder(port::System& system, const std::u16string& path);

}  // namespace qoz
