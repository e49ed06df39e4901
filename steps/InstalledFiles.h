// Removing the installed files: one entry of the definition's file section per file the
// installer wrote or folder it made. A file entry is deleted, a folder entry is removed when it
// is empty, a pattern entry ("C:\App\Data\*.tmp") deletes the matching files of one folder, and
// a pattern followed by "<RECURSIVE>" those of a whole tree, whose emptied subfolders go with
// them. Shared DLLs and OCXs are released through their usage counts, under the path Windows
// resolves however the entry spells it, and go only with their last user in either registry
// view; COM servers are unregistered before they go, and loaded fonts are unloaded. What
// Windows refuses to delete because it is running or loaded is deleted at the next restart.
// Only what is the program's own goes: an entry must be a drive path or a share path, patterns
// and recursive entries work in the program folder and the folders setup created (judged by
// where they lead), a folder entry never takes a folder of Windows or of a user, and an entry
// whose text misleads ("..", a junction in the program's folders on the way) is refused; the
// deletion guard decides on each.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// The marker line after which the entries are the folders that setup created.
inline constexpr char16_t kSetupCreatedFoldersMarker[] = u"--SETUPCREATEDFOLDERSFLAG--";

// What the tags at the end of an entry ask for. The tags are cut off in the order
// "<YESREG>", "<NOREG>", "<32BIT>", "<64BIT>", each on what the previous cuts left, so a tag
// written after an earlier-cut tag goes with it: a bitness tag must come before a registration
// tag.
struct EntryTags {
  std::u16string path;     // the entry without its tags
  bool unregister = true;  // unregister the file as a COM server before it goes
  bool thirtyTwo = false;  // "<32BIT>": a 32-bit file
  bool sixtyFour = false;  // "<64BIT>": a 64-bit file
};
EntryTags ReadEntryTags(const std::u16string& entry);

// The folders setup created (run.SetupCreatedFolders): the entries after the last marker line,
// taken from the last one back; a folder that is not a plain path (refused), or that leads
// inside one already taken, inside the program folder (run.question.ActualCurDir) or inside its
// VirtualStore copy is not one of them (those are removed with the folders that hold them).
void FindSetupCreatedFolders(RunContext& run);

// The step: the setup-created folders (run.SetupCreatedFolders), then every entry in file
// order, then the definition file and the bookkeeping files of the program folder; the entries
// are released at the end. A refused deletion (access denied) of a file schedules it for the
// next restart (run.PendingAtRebootList, run.RebootState at least 1); of a folder, records it
// in run.LockedFolderList. Every other failure is passed over. Every pattern and recursive
// deletion asks the deletion guard first, and a recursive entry is carried out only inside the
// program folder or a folder that setup created. The progress bar counts the entries done.
void RemoveInstalledFiles(RunContext& run);

}  // namespace qoz
