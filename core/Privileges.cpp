/*
 * Both calls go through the port and report only whether that port call succeeded; SetPrivilege
 * can also disable.
 */
#include "core/Privileges.h"

namespace qoz {

bool SetPrivilege(RunContext& run, bool enable, const std::string& privilegeName) {
  return run.port.files.AdjustTokenPrivilege(privilegeName, enable).ok();
}

bool EnablePrivilege(RunContext& run, const std::string& privilegeName) {
  return run.port.security.EnableTokenPrivilege(privilegeName).ok();
}

}  // namespace qoz
