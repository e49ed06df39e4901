// Listing folders into the file layer's FileList and FolderList, and deleting whole folder
// trees. Walks skip reparse points (junctions and symbolic links are neither followed nor
// deleted through; a root that is one is not walked at all), stop at the lists' limits, and
// let window messages run every 100 entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/RunContext.h"

namespace qoz {

// The entries of one folder, in the system's order, without "." and "..". `folder` ends with a
// backslash. Waiting messages run every hundred entries; `seen` counts entries across calls.
// `whole`, when given, becomes false when the folder could not be read to its end (a missing
// folder is read whole: it holds nothing).
std::vector<port::FindData> ReadFolder(RunContext& run, const std::u16string& folder,
                                       std::uint32_t& seen, bool* whole = nullptr);

// What a listing collects.
enum ListingKind : int {
  kListFilesAndFolders = 1,  // into FileList
  kListFiles = 2,            // into FileList
  kListFolders = 3,          // into FolderList
};

// Lists `folder` (full paths, no long-path prefix, in the system's order, depth-first with a
// folder before its contents). `filter` is "*.*" or ";"-separated elements ("*.dll;log*.*")
// and applies to files: an element with "*" or "?" is a name pattern matched against the whole
// long name (files/NamePattern.h); an element without them passes names that contain it. With
// `append` the entries follow those of the last listing; with `includeRoot` the folder itself comes
// last. A blank folder leaves the lists alone. ListingComplete tells whether every folder
// reached was read whole.
void ListFolderContents(RunContext& run, const std::u16string& folder, const std::u16string& filter,
                        int kind, bool recursive, bool append, bool includeRoot,
                        std::size_t maxFiles, std::size_t maxFolders);

// Empties FileList and FolderList.
void ClearFolderLists(RunContext& run);

// Deletes a folder with everything in it, read-only files included; true when every file
// and folder went. False, with nothing deleted, when the deletion guard refuses the folder
// (files/DeletionGuard.h).
bool DeleteFolderTree(RunContext& run, const std::u16string& folder);

}  // namespace qoz
