// The confirmation dialog's account pre-checks: whether this account may uninstall the
// program on this system, and whether the run acts for the user at the console. A failed check
// tells the user why and ends the run with exit code 2 before anything is changed.
#pragma once

#include <cstdint>

namespace qoz {

struct RunContext;

// The MessageBoxW style of the installing-user warning: Yes and No, No the default, the
// question icon.
inline constexpr std::uint32_t kInstallingUserWarningStyle = 292;

// Fills the account state (UserIsAdministrator, ElevationResult, ConsoleAccountLevel,
// OverTheShoulderCase, ActForLoggedOnUser) and refuses when the definition asks for an
// administrator that this run is not, or forbids the administrator that uninstalls for a
// standard user at the console (an automatic run goes on then). Warns, in an interactive run,
// when the program was installed by another account than the console user's.
void RunAccountPreChecks(RunContext& run);

// The two refusals; each shows its message in the notice dialog and ends with exit code 2.
enum class AccountRefusal { kAdministratorRequired, kAdministratorNotAllowed };
[[noreturn]] void RefuseAccount(RunContext& run, AccountRefusal refusal);

}  // namespace qoz
