// The parsed uninstall definition file: what the installation did and how it is to be undone.
// The reader fills it once while the confirmation dialog loads; every later step only reads
// it. Lists hold their records in file order (the definition numbers them from 1, these
// vectors from 0); each list's limit is the most records a definition may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qoz {

// The most records each list of a definition may hold; one more refuses the file.
inline constexpr std::size_t kMaxDefinitionLines = 2500;
inline constexpr std::size_t kMaxFileEntries = 61500;
inline constexpr std::size_t kMaxRegistryInstructions = 600;  // per registry list
inline constexpr std::size_t kMaxRunProgramItems = 100;
inline constexpr std::size_t kMaxProgramFolders = 50;
inline constexpr std::size_t kMaxRightsChanges = 50;
inline constexpr std::size_t kMaxAclCommandLines = 80;
inline constexpr std::size_t kMaxTaskItems = 30;

// RegistryView of an instruction: 0 the run's default view, or the 32- or 64-bit view.
inline constexpr std::int16_t kRegistryViewDefault = 0;
inline constexpr std::int16_t kRegistryView32 = 32;
inline constexpr std::int16_t kRegistryView64 = 64;

// IfCondition of a value setting that has no condition at all (an empty condition is a
// condition).
inline constexpr char16_t kNoConditionMarker[] = u"9P9P9P9P9P9P9P9P9P9P9P9P9P9P9P9PLLLLKJGB";

// A key to delete or to create.
struct KeyInstruction {
  std::u16string KeyPath;                            // root and key, "HKEY_LOCAL_MACHINE\..."
  std::int16_t RegistryView = kRegistryViewDefault;  // 0, 32 or 64
};

// A value to delete.
struct ValueDeletion {
  std::u16string KeyPath;
  std::u16string ValueName;
  std::int16_t RegistryView = kRegistryViewDefault;
};

// A value to set.
struct ValueSetting {
  std::u16string KeyPath;
  std::u16string ValueName;
  std::u16string ValueData;
  std::u16string ValueType;    // upper case, "STRING" unless the line names another type
  std::u16string IfCondition;  // kNoConditionMarker when the line has no "<IF>"
  std::u16string UsingText;    // the file named after "<USING>", or empty
  std::int16_t UsingLineNumber = 0;
  std::int16_t RegistryView = kRegistryViewDefault;
};

// An account right to add or remove.
struct RightsChange {
  std::u16string RightsAccount;
  bool RightsAdd = false;
  std::u16string RightName;
};

// Arguments for the access-control tool.
struct AclCommandLine {
  std::u16string AclArguments;
  bool AclImportant = false;  // the line carried "<IMP>"
};

// TaskAppliesTo and TaskNonAdminWhere values.
inline constexpr std::int16_t kTaskForAllUsers = 0;
inline constexpr std::int16_t kTaskForAdministrators = 1;
inline constexpr std::int16_t kTaskForNonAdministrators = 2;

// A scheduled-task item: its kind and the lines of its block.
struct TaskItem {
  std::u16string TaskItemKind;         // the text after the key on the opening line
  std::u16string TaskItemText;         // CR LF before each trimmed line of the block
  std::int16_t TaskAppliesTo = 0;      // 0 all users, 1 administrators, 2 other users
  std::int16_t TaskNonAdminWhere = 0;  // where a user who is no administrator runs it
};

// A program to run during the uninstall.
struct ProgramLine {
  std::u16string CommandLine;
  bool WaitForExit = true;         // false with "<NOWAIT>"
  bool RunAsLoggedOnUser = false;  // true with "<NARUNASNA>"
};

struct UninstallDefinition {
  // --- Program information ---
  std::u16string ProgramName;
  std::u16string ProgramVersionText;  // a blank and the version, or empty; follows ProgramName
  std::u16string ProgramType = u"Application";  // "Application" or "Patch"
  bool OldRemovedSameFolder = false;
  bool RemoveProgramFolder = true;     // remove the program folder at the end
  bool AdminRequired = false;          // needs a member of the administrators group
  bool AdminRequiredElevated = false;  // needs administrator rights in effect
  std::int16_t UsedInstallMode = 0;
  std::int16_t Bitness64Mode = 0;  // 0 a 32-bit installation, 1 and 2 a 64-bit one
  std::u16string LoggedOnUserAccount;
  std::u16string InstalledUnderUser;
  std::u16string InstalledPath;

  // --- Miscellaneous ---
  std::int16_t LanguageNumber = 0;  // 100 English, 200 French, ... 1200 Russian
  std::u16string LanguageName;
  std::u16string LanguageForce;    // a language name, or "AUTO"
  std::u16string PatchesIncluded;  // comma-separated patch names
  std::int16_t AutoKeepExtraFiles = 0;
  std::u16string UninstallDiagFlags;  // option words: "LANG", "FONTXP", "SYS", "PROCLOG", ...
  std::int16_t OverwriteBackupFolderNumber = 0;
  std::int16_t SystemBackupFolderNumber = 0;
  std::u16string AddedAutorunUninstallTo;  // another definition that runs this uninstall
  std::int16_t ShellRefreshMode = 0;
  std::int16_t DisplayVersionMode = 1;
  std::int16_t ProcessCloseMode = 1;
  bool NoVirtualStoreProcess = false;
  std::u16string OpenUrlOnUninstall;  // the web page to open at the end, or empty
  std::vector<RightsChange> RightsChanges;
  std::vector<AclCommandLine> AclCommandLines;
  std::vector<TaskItem> TaskItems;
  bool HasImportantAclLine = false;  // an ACL line carried "<IMP>"

  // --- Registry instructions ---
  std::vector<KeyInstruction> DeleteKeyInstructions;
  std::vector<KeyInstruction> CreateKeyInstructions;
  std::vector<ValueDeletion> DeleteValueInstructions;
  std::vector<ValueSetting> SetValueInstructions;

  // --- Programs to run and program folders ---
  std::vector<ProgramLine> RunProgramItems;
  std::vector<std::u16string> ProgramFoldersToRemove;

  // --- Files section ---
  std::vector<std::u16string> FileEntries;  // trimmed; "\" at the end became "\*.*"
  std::vector<std::u16string> KeepEntries;  // paths of the "KEEP:" lines

  std::int32_t DefinitionEncoding = 0;  // code page the file was read in
};

}  // namespace qoz
