/*
 * Runs the definition's task items in three passes over the same list: all "UNINSTALLCREATE" items
 * first, then "UNINSTALLRUN", then "UNINSTALLDELETE", each pass keeping the items' order. Each
 * matching item is filtered by the user's administrator status, may run under the logged-on user's
 * impersonation, and is parsed with ":" as the separator before going to the task operation its
 * pass names.
 */
#include "steps/TaskItems.h"

#include "base/Text.h"
#include "core/LoggedOnUser.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"
#include "tasks/CreateScheduledTask.h"
#include "tasks/TaskItem.h"
#include "tasks/TaskOperations.h"

namespace qoz {
namespace {

struct Pass {
  const char16_t* itemKind;   // as the definition names it
  const char16_t* parseKind;  // as the parser takes it
};

constexpr Pass kPasses[] = {
    {u"UNINSTALLCREATE", u"CREATE"},
    {u"UNINSTALLRUN", u"RUN"},
    {u"UNINSTALLDELETE", u"DELETE"},
};

bool AppliesToThisUser(const RunContext& run, const TaskItem& item) {
  const bool administrator = run.accounts.UserIsAdministrator;
  // Any other TaskAppliesTo value applies to every user.
  if (item.TaskAppliesTo == kTaskForAdministrators && !administrator) return false;
  if (item.TaskAppliesTo == kTaskForNonAdministrators && administrator) return false;
  return true;
}

void CarryOut(RunContext& run, const TaskItem& item, const Pass& pass) {
  TaskItemRecords records;
  // An item that does not parse is skipped; the others still run.
  if (!ParseTaskItem(run, item.TaskItemText, pass.parseKind, u":", records)) return;
  if (pass.parseKind == std::u16string_view(u"CREATE")) {
    (void)CreateScheduledTask(run, records.create);
  } else if (pass.parseKind == std::u16string_view(u"RUN")) {
    const TaskRunItem& r = records.run;
    (void)RunScheduledTask(run, r.TaskName, r.TaskFolder, r.ExeParams, r.SessionId, r.ExtraFlags,
                           r.UserAcct);
  } else {
    const TaskDeleteItem& d = records.remove;
    (void)DeleteScheduledTask(run, d.TaskName, d.TaskFolder, d.NoStop);
  }
}

}  // namespace

void ProcessTaskItems(RunContext& run) {
  const auto& items = run.definition.TaskItems;
  if (items.empty() || run.windows.MajorVersion < 6 || !IsTaskSchedulerAvailable(run)) return;
  LoggedOnUserState& user = run.loggedOnUser;
  for (const Pass& pass : kPasses) {
    for (const TaskItem& item : items) {
      if (!EqualsIgnoringCase(Trim(item.TaskItemKind), pass.itemKind)) continue;
      if (!AppliesToThisUser(run, item)) continue;
      // Impersonation is tried for each item unless its TaskNonAdminWhere is 1, and is ended only
      // while Impersonating is set, so a failed begin leaves the item to run as the running
      // account.
      if (user.ActForLoggedOnUser && item.TaskNonAdminWhere != 1)
        (void)BeginUserImpersonation(run.port, user);
      CarryOut(run, item, pass);
      if (user.ActForLoggedOnUser && user.Impersonating) (void)EndUserImpersonation(run.port, user);
    }
  }
}

}  // namespace qoz
