// Telling the shell that file associations changed, once near the end of an uninstall that
// changed them, so that Explorer drops the removed program's file types and icons.
#pragma once

namespace qoz {

struct RunContext;

// Whether the notice is due: a registry instruction named HKEY_CLASSES_ROOT, or the
// definition asks for the shell's refresh ("UNINSTALLSHELLREFRESH:1").
bool AssociationNoticeDue(const RunContext& run);

// SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST).
void NotifyAssociationsChanged(RunContext& run);

}  // namespace qoz
