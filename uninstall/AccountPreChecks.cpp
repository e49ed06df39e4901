/*
 * Runs the checks in order and stores each result in run.accounts for the next one: administrator
 * membership, then elevation, then the console account's level. Above major version 5, the
 * over-the-shoulder case decides between acting for the console user, refusing, and warning. On
 * version 5, an interactive uninstall by an administrator for a standard user is refused unless
 * the definition asks for an administrator.
 */
#include "uninstall/AccountPreChecks.h"

#include "accounts/AdminChecks.h"
#include "accounts/LoggedOnUserSearch.h"
#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "processes/ProcessListing.h"
#include "ui/MessageBox.h"
#include "ui/ShowNotice.h"

namespace qoz {
namespace {

bool IsAutomatic(const RunContext& run) { return run.question.AutoUninstallMode != kFlagFalse; }

bool AdministratorAsked(const UninstallDefinition& definition) {
  return definition.AdminRequired || definition.AdminRequiredElevated;
}

std::int16_t FindElevationResult(RunContext& run) {
  // Before major version 5 no token state is read, and the answer stays unknown.
  if (run.windows.MajorVersion < 5) return kAnswerUnknown;
  std::int16_t result = static_cast<std::int16_t>(AdminTokenState(run.port));
  // Unknown: being able to write into Program Files shows the rights in effect.
  if (result == kAnswerUnknown && !run.folders.ProgramFilesFolder.empty() &&
      CanWriteToFolder(run, run.folders.ProgramFilesFolder))
    result = kAnswerYes;
  return result;
}

std::int16_t FindConsoleAccountLevel(RunContext& run) {
  AccountState& accounts = run.accounts;
  if (run.windows.MajorVersion < 5) return kAnswerUnknown;
  if (!FindConsoleUserName(run)) return kAnswerUnknown;
  if (!accounts.ConsoleUserName.empty()) return static_cast<std::int16_t>(ConsoleUserIsAdmin(run));
  // WMI answered without a name. On Windows 2000 an administrator then counts the console's
  // account as a standard one.
  const bool windows2000 = run.windows.MajorVersion == 5 && run.windows.MinorVersion == 0;
  // && binds before ?:, so only an administrator on Windows 2000 gets kAnswerNo here.
  return accounts.UserIsAdministrator && windows2000 ? kAnswerNo : kAnswerUnknown;
}

// An administrator runs the uninstall in place of the standard user logged on at the console.
bool AdministratorForStandardUser(const AccountState& accounts) {
  // In the Windows 2000 case above, the console name is empty, so it never equals the current
  // account, and the pair still counts.
  return accounts.UserIsAdministrator && accounts.ConsoleAccountLevel == kAnswerNo &&
         !EqualsIgnoringCase(accounts.ConsoleUserName, accounts.CurrentUserAccount);
}

// The program was installed by another account than the one at the console: interactive runs
// ask whether to go on, and No ends the run with exit code 2.
void WarnAboutInstallingUser(RunContext& run) {
  const UninstallDefinition& definition = run.definition;
  const std::u16string installer = Trim(definition.LoggedOnUserAccount);
  const std::u16string console = Trim(run.accounts.ConsoleUserName);
  // There is nothing to warn about without the ACL line, without either account name, when both
  // names match in any letter case, or in an automatic run.
  if (!definition.HasImportantAclLine || installer.empty() || console.empty() ||
      EqualsIgnoringCase(installer, console) || IsAutomatic(run))
    return;
  const std::u16string text =
      ReplaceAll(ReplaceAll(run.CurrentLanguage.Text[27], u"%1", definition.LoggedOnUserAccount),
                 u"%2", run.accounts.ConsoleUserName);
  // Only No ends the run; any other answer goes on with the uninstall.
  if (ShowMessageBox(run, text, kInstallingUserWarningStyle, u"Warning!", u"", 0, 0) == port::kIdNo)
    EndProgram(run, 2);
}

void CheckForVistaAndLater(RunContext& run) {
  AccountState& accounts = run.accounts;
  const UninstallDefinition& definition = run.definition;
  const bool forStandardUser = AdministratorForStandardUser(accounts);
  if (forStandardUser && definition.UsedInstallMode == 1) accounts.OverTheShoulderCase = 1;
  // Case 2 overrides case 1 when both hold: install mode 1 with a definition that asks for no
  // administrator ends up as case 2.
  if (forStandardUser && !AdministratorAsked(definition)) accounts.OverTheShoulderCase = 2;

  // The process list and the logged-on user's token are looked up only in cases 1 and 2. Acting
  // for that user also needs a writable profile and a temp folder that is not empty.
  if (accounts.OverTheShoulderCase > 0 && TakeProcessList(run, true) &&
      FindLoggedOnUserToken(run) == kLoggedOnUserTokenKept) {
    const LoggedOnUserState& user = run.loggedOnUser;
    run.loggedOnUser.ActForLoggedOnUser =
        user.LoggedOnUserProfileWritable && !Trim(user.LoggedOnUserTemp).empty();
  }
  const bool acting = run.loggedOnUser.ActForLoggedOnUser;
  if (accounts.OverTheShoulderCase == 2 && !acting && !IsAutomatic(run))
    RefuseAccount(run, AccountRefusal::kAdministratorNotAllowed);
  // Case 0, or case 1 without acting for the console user, warns about the installing account;
  // case 2, and case 1 while acting, do not warn.
  if (accounts.OverTheShoulderCase == 0 || (accounts.OverTheShoulderCase == 1 && !acting))
    WarnAboutInstallingUser(run);
}

}  // namespace

void RefuseAccount(RunContext& run, AccountRefusal refusal) {
  const bool required = refusal == AccountRefusal::kAdministratorRequired;
  const LanguageRecord& language = run.CurrentLanguage;
  std::u16string title = language.Text[26];
  // English gets fixed titles that name the refusal; other languages use text 26 for both.
  if (language.IsEnglish)
    title = required ? u"Error: Administrator Required" : u"Error: Administrator Not Allowed";
  run.question.TheCaptionLine = language.Text[required ? 15 : 16];
  (void)ShowNotice(run, run.question.TheCaptionLine, title, 0, false, 1);
  EndProgram(run, 2);
}

void RunAccountPreChecks(RunContext& run) {
  AccountState& accounts = run.accounts;
  const UninstallDefinition& definition = run.definition;

  accounts.UserIsAdministrator = IsAdministrator(run);
  // A refusal does not return, so the checks below run only for accounts that passed this one.
  if (!accounts.UserIsAdministrator && definition.AdminRequired)
    RefuseAccount(run, AccountRefusal::kAdministratorRequired);

  accounts.ElevationResult = FindElevationResult(run);
  if (definition.AdminRequiredElevated && accounts.ElevationResult != kAnswerYes)
    RefuseAccount(run, AccountRefusal::kAdministratorRequired);

  accounts.ConsoleAccountLevel = FindConsoleAccountLevel(run);
  // These are reset before the version branch, since only CheckForVistaAndLater sets them again.
  run.loggedOnUser.ActForLoggedOnUser = false;
  accounts.OverTheShoulderCase = 0;

  if (run.windows.MajorVersion > 5) {
    CheckForVistaAndLater(run);
  } else if (run.windows.MajorVersion == 5 && AdministratorForStandardUser(accounts) &&
             !AdministratorAsked(definition) && !IsAutomatic(run)) {
    RefuseAccount(run, AccountRefusal::kAdministratorNotAllowed);
  }
}

}  // namespace qoz
