/*
 * Finds the program folder's VirtualStore copy: from Windows Vista on, unless the definition says
 * not to, a folder under a drive's Program Files or Program Files (x86) maps to the same path
 * below LocalAppData's "VirtualStore". VirtualStoreRoot is set only when that copy exists;
 * otherwise past the early returns ProgramFolderName is cleared.
 */
#include "steps/VirtualStoreCopy.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"

namespace qoz {

void FindVirtualStoreCopy(RunContext& run) {
  const std::u16string folder = run.question.ActualCurDir;
  const std::size_t slash = folder.rfind(u'\\');
  run.ProgramFolderName =
      Trim(folder).empty() || slash == std::u16string::npos ? u"" : folder.substr(slash + 1);
  run.VirtualStoreRoot.clear();
  if (run.definition.NoVirtualStoreProcess || run.windows.MajorVersion < 6) return;
  const std::u16string& localAppData = run.folders.LocalAppDataFolder;
  if (localAppData.empty() || run.ProgramFolderName.empty()) return;

  // "C:\Program Files\Vendor\App" is virtualised as "...\VirtualStore\Program Files\Vendor\App".
  const std::u16string parent = folder.substr(0, slash);
  // The added backslash lets "C:\Program Files" match while "C:\Program Filesx" does not.
  const bool inProgramFiles =
      parent.size() > 2 && parent[1] == u':' &&
      (StartsWith(UpperCase(parent.substr(2) + u"\\"), u"\\PROGRAM FILES\\") ||
       StartsWith(UpperCase(parent.substr(2) + u"\\"), u"\\PROGRAM FILES (X86)\\"));
  const std::u16string root = localAppData + u"\\VirtualStore" + parent.substr(2);
  if (inProgramFiles && FolderExistsStrict(run, root + u"\\" + run.ProgramFolderName)) {
    run.VirtualStoreRoot = root;
    return;
  }
  run.ProgramFolderName.clear();
}

}  // namespace qoz
