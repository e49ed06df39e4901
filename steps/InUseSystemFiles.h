// System files in use at the restore: Windows replaces them at the next restart, and a helper
// (a copy of this program) registers them afterwards. The helper's folder under the platform's
// folder holds the list of files "QOZregisf.dat" and the copy "QOZExtraProc.exe"; two scheduled
// tasks (from Windows Vista on) or a RunOnce value start it at the next logon.
#pragma once

#include <string>

#include "files/PlatformBookkeeping.h"

namespace qoz {

struct RunContext;

inline constexpr char16_t kPlatformFolder[] = u"\\QOZ Setup Installer Platform";
inline constexpr char16_t kInUseRootName[] = u"\\QOZ Setup Installer Platform\\InUseProcessing";
inline constexpr char16_t kRestartHelperName[] = u"\\QOZExtraProc.exe";
// The helper tasks' name before the writer's name and "-1" or "-2".
inline constexpr char16_t kHelperTaskPrefix[] = u"QOZ Setup Installer Helper for ";

// Leaves the copy to replace the target at the restart (RebootState 2) and records the target
// for registration afterwards ("<64BIT>" after a 64-bit file); the first time in the run, it
// makes the helper's folder and prepares the helper.
void RecordInUseSystemFile(RunContext& run, const std::u16string& copy,
                           const std::u16string& target, bool is64);

// Places the helper (the copy, or this program itself, which then stays) and registers what
// starts it at the next logon: the two tasks, or the RunOnce value when there is no Task
// Scheduler or the first task cannot be created.
void PrepareRestartHelper(RunContext& run);

// The task item text of helper task 1 (the uninstalling user) or 2 (the system account).
std::u16string RestartHelperTaskText(RunContext& run, int task, const std::u16string& helper,
                                     const std::u16string& arguments);

// The sequence's step: the platform's folders under the common application data and the
// temporary folder go when nothing but an empty in-use root is left in them; with more, this
// program stays (another in-use processing may still need it).
void CleanPlatformFolders(RunContext& run);

}  // namespace qoz
