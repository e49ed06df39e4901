// The file layer's program-wide state: the long-path mode, the default encoding of text
// files written, the keep list, the results of the last folder listing, the folders the
// last CreateFolderPath made, the deletions refused, the table of open file numbers, and the last
// Windows error of the primitives that report only success or failure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/KeepList.h"
#include "platform/WinTypes.h"

namespace qoz {

struct PinnedFolder;  // files/DeletionBatch.h

// The file numbers of the text-file layer run from 1 to kFileNumbers.
inline constexpr int kFileNumbers = 20;

// One file number's slot.
struct OpenFileSlot {
  Handle handle = 0;           // 0 while the number is free
  std::uint32_t encoding = 0;  // code page of the text operations on this file
  std::int64_t size = -1;      // size when opened for input or append; -1 when unknown
  // Input is read ahead in blocks: the bytes from file offset readStart on, and the offset
  // where the next line starts. The handle's own position is the end of what was read.
  std::vector<std::uint8_t> readAhead;
  std::int64_t readStart = 0;
  std::int64_t position = 0;
};

struct FileLayerSettings {
  bool LongPathMode = false;               // paths get the \\?\ prefix where they need it
  std::uint32_t DefaultWriteCodePage = 0;  // code page of text files written without one
  KeepList KeepEntries;                    // files that Kill leaves alone

  // The last folder listing: FileList (kinds 1 and 2) and FolderList (kind 3), full paths.
  std::vector<std::u16string> FileList;
  std::vector<std::u16string> FolderList;
  bool FileListExists = false;  // a listing made it, and ClearFolderLists has not erased it
  bool FolderListExists = false;
  // The last listing, with those it appended to, read every folder it reached to the end; false
  // when one could not be read (a listing that failed is no proof that a folder is empty).
  bool ListingComplete = true;
  std::size_t FileCount() const { return FileList.size(); }
  std::size_t FolderCount() const { return FolderList.size(); }

  std::vector<std::u16string> CreatedFolders;  // made by the last CreateFolderPath, in order

  std::array<OpenFileSlot, kFileNumbers + 1> OpenFiles;  // index 0 is unused

  // What the deletion guard refused (files/DeletionGuard.h), in order, as the callers gave it:
  // the roots of pattern, tree and remaining-files deletions, and the entries, files and
  // folders it refused to delete by name.
  std::vector<std::u16string> RefusedDeletions;

  std::uint32_t LastSystemError = 0;  // the Windows error of the last failing primitive
  std::u16string LastMoveStep;        // the step of UniMoveFile that failed last
  // The protected folders of the machine, found by the deletion guard at its first question
  // and kept for the run: the shell's folders, the environment and the profiles on disk do not
  // change under an uninstall, and finding them costs dozens of calls.
  std::optional<std::vector<std::u16string>> ProtectedFolders;
  // The folders of the user's own content in every profile, found likewise and kept.
  std::optional<std::vector<std::u16string>> UserContentFolders;
  // The final paths of the drive roots a deletion met under another name (a network or
  // substituted drive), by upper-cased root, in the deletion guard's comparable form.
  std::map<std::u16string, std::u16string> RootFinalPaths;
  // The folder the current deletion batch holds open (files/DeletionBatch.h); null outside a
  // batch. Owned by the batch.
  PinnedFolder* Pin = nullptr;
};

}  // namespace qoz
