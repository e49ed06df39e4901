/*
 * Applies one program-information line to the definition: each key the line holds sets its field,
 * flags through FlagValue and the two small integers through SetSmallInteger.
 */
#include "definition/ProgramInfoKeys.h"

#include "base/Text.h"
#include "definition/KeyValues.h"

namespace qoz {

bool ApplyProgramInfoLine(const KeyLine& line, UninstallDefinition& d) {
  if (auto v = line.ValueOf(u"NAME:")) d.ProgramName = *v;
  if (auto v = line.ValueOf(u"VERSION:"))
    d.ProgramVersionText = Trim(*v).empty() ? std::u16string() : u" " + *v;
  if (auto v = line.ValueOf(u"TYPE:"))
    d.ProgramType = UpperCase(*v) == u"PATCH" ? u"Patch" : u"Application";
  if (auto v = line.ValueOf(u"OLDREMOVEDSAMEFOLDER:")) d.OldRemovedSameFolder = FlagValue(*v);
  if (auto v = line.ValueOf(u"REMPROGFOLDER:")) d.RemoveProgramFolder = FlagValue(*v);
  if (auto v = line.ValueOf(u"ADMINREQ:")) d.AdminRequired = FlagValue(*v);
  if (auto v = line.ValueOf(u"ADMREQTHREAD:")) d.AdminRequiredElevated = FlagValue(*v);
  // An out-of-range number returns false at once, so keys later in this order are not applied from
  // this line.
  if (auto v = line.ValueOf(u"USEDINSTALLMODE:"))
    if (!SetSmallInteger(*v, d.UsedInstallMode)) return false;
  if (auto v = line.ValueOf(u"64BITMODE:"))
    if (!SetSmallInteger(*v, d.Bitness64Mode)) return false;
  if (auto v = line.ValueOf(u"LOGGEDON_USER_ACCOUNT:")) d.LoggedOnUserAccount = *v;
  if (auto v = line.ValueOf(u"INSTALLED_UNDER_USER:")) d.InstalledUnderUser = *v;
  if (auto v = line.ValueOf(u"INSTALLEDPATH:")) d.InstalledPath = *v;
  return true;
}

}  // namespace qoz
