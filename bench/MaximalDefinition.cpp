/*
 * Builds the largest definition the reader accepts, one line per entry, with every counted section
 * filled to its limit from the definition's constants: program info, registry, miscellaneous
 * settings with rights, ACL and task blocks, program folders and programs to run. Comment lines
 * then pad the count to the line limit. The file section comes last, with its file entries and
 * KEEP lines.
 */
#include "bench/MaximalDefinition.h"

#include <string>

#include "definition/UninstallDefinition.h"

namespace qoz::bench {
namespace {

// The digits are ASCII, so widening each char to char16_t gives the same text; for example, 42
// becomes u"42".
std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::vector<std::u16string> MaximalDefinitionLines() {
  std::vector<std::u16string> lines;
  const std::u16string app = u"C:\\Program Files\\Sample Application";
  lines.push_back(u"<PROGRAMINFO>");
  for (const char16_t* line :
       {u"NAME:Sample Application", u"VERSION:12.4.1", u"TYPE:Application", u"REMPROGFOLDER:1",
        u"ADMINREQ:1", u"ADMREQTHREAD:1", u"USEDINSTALLMODE:1", u"64BITMODE:1",
        u"LOGGEDON_USER_ACCOUNT:PC\\Anna", u"INSTALLED_UNDER_USER:PC\\Admin",
        u"INSTALLEDPATH:C:\\Program Files\\Sample Application"})
    lines.push_back(line);
  lines.push_back(u"</PROGRAMINFO>");

  // One line holds one instruction of each kind: 600 lines make 4 x 600 records.
  lines.push_back(u"<REGISTRY>");
  for (std::size_t i = 0; i < kMaxRegistryInstructions; ++i) {
    // The number goes into every key, value and data name, so no two registry lines repeat an
    // instruction.
    const std::u16string n = Number(i);
    lines.push_back(u"DELETEKEY:HKEY_CURRENT_USER\\Software\\Sample\\Old" + n +
                    u" CREATEKEY:[64BIT]HKEY_LOCAL_MACHINE\\Software\\Sample\\Kept" + n +
                    u" DELETEVALUE:HKEY_LOCAL_MACHINE\\Software\\Sample\\Values" + n +
                    u" SETKEYVALUE:[32BIT]HKEY_LOCAL_MACHINE\\Software\\Sample\\Set" + n +
                    u" <VALUE> Name" + n + u" <TO> Data " + n +
                    u" <TYPE> DWORD <IF> Old data <USING> " + app + u"\\list.txt <LINENUM> 3");
  }
  lines.push_back(u"</REGISTRY>");

  lines.push_back(u"<MISCELLANEOUS>");
  for (const char16_t* line :
       {u"LANGUAGE:400", u"LANGUAGEFORCE:AUTO", u"PATCHESINCLUDED:Patch 1,Patch 2",
        u"AUTOKEEPEXTRAFILES:0", u"UNINSTDIAG:PROCLOG", u"OVFOLDERNUM:2", u"SFBFOLDERNUM:3",
        u"UNINSTALLSHELLREFRESH:1", u"PROCESSCLOSEMODE:1",
        u"OPENURLUNINSTALL:https://example.com/goodbye"})
    lines.push_back(line);
  for (std::size_t i = 0; i < kMaxRightsChanges; ++i)
    lines.push_back(u"MODIFYRIGHTS:PC\\User" + Number(i) +
                    u" <TYPE> ADD <RIGHT> SeServiceLogonRight");
  for (std::size_t i = 0; i < kMaxAclCommandLines; ++i)
    lines.push_back(u"ACLCUSTOMLINE:-on \"" + app + u"\\Data" + Number(i) +
                    u"\" -ot file -actn ace -ace \"n:S-1-5-32-545;p:change\" <IMP>");
  for (std::size_t i = 0; i < kMaxTaskItems; ++i) {
    // Each task block is 51 lines: four opening lines, 46 action lines numbered ACTION0 to
    // ACTION45, and the closing marker.
    lines.push_back(u"TASKSCHEDULERITEM:DELETE");
    lines.push_back(u"NAME:Sample Task " + Number(i));
    lines.push_back(u"APPLIESTO:NONADMIN");
    lines.push_back(u"NADOWHERE:ADMIN");
    for (int k = 0; k < 46; ++k)
      lines.push_back(u"ACTION" + Number(static_cast<std::size_t>(k)) + u":\"" + app +
                      u"\\updater.exe\" /check /quiet");
    lines.push_back(u"</TASKSCHEDULERITEM>");
  }
  lines.push_back(u"</MISCELLANEOUS>");

  lines.push_back(u"<REMOVEPROGRAMFOLDERS>");
  for (std::size_t i = 0; i < kMaxProgramFolders; ++i)
    lines.push_back(app + u"\\Folder " + Number(i));
  lines.push_back(u"</REMOVEPROGRAMFOLDERS>");

  lines.push_back(u"<RUNPROGRAMS>");
  // Even-numbered programs get <NOWAIT> and odd-numbered ones get <NARUNASNA>, so both options
  // appear in the section.
  for (std::size_t i = 0; i < kMaxRunProgramItems; ++i)
    lines.push_back(u"\"" + app + u"\\cleanup.exe\" /step " + Number(i) +
                    (i % 2 == 0 ? u" <NOWAIT>" : u" <NARUNASNA>"));
  lines.push_back(u"</RUNPROGRAMS>");

  // Comment lines up to 2,500 definition lines: the two files-section markers count too.
  while (lines.size() < kMaxDefinitionLines - 2) lines.push_back(u"; padding");

  // The padding stops at kMaxDefinitionLines - 2 lines, for example 2,498 for a limit of 2,500,
  // leaving room for exactly this marker and the closing one. If the sections before it already
  // reach that count, no padding is added.
  lines.push_back(u"<UNINSTALLFILES>");
  for (std::size_t i = 0; i < kMaxFileEntries; ++i)
    lines.push_back(app + u"\\Sub folder " + Number(i % 97) + u"\\file " + Number(i) + u".dat");
  // The 5,000 KEEP lines follow the file entries inside the same section.
  for (std::size_t i = 0; i < 5000; ++i)
    lines.push_back(u"KEEP:" + app + u"\\Settings\\user " + Number(i) + u".ini");
  lines.push_back(u"</UNINSTALLFILES>");
  return lines;
}

}  // namespace qoz::bench
