/*
 * Reads folders through the port's find calls and builds run.files.FileList or FolderList, then
 * uses those lists to delete whole trees. ReadFolder gathers one folder's entries and lowers a
 * completeness flag when reading stops early. ListFolderContents walks the tree depth-first with
 * an explicit stack, filters file names and stops at a limit. DeleteFolderTree lists every folder,
 * then for each one lists and deletes its files before removing the folder. The lists and
 * ListingComplete are shared state in run.files, so each listing replaces what the previous one
 * left.
 */
#include "files/FolderListing.h"

#include <vector>

#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "files/DeletionBatch.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"
#include "files/NamePattern.h"

namespace qoz {
namespace {

// `seen` goes on across folders, so window messages run every 100 entries of the whole walk, not
// of each folder.
constexpr std::uint32_t kPumpEvery = 100;
// Limits used by DeleteFolderTree. A flat files-only listing takes its limit from maxFolders, so
// the root's files stop at 40,000 and each subfolder's at 60,000.
constexpr std::size_t kTreeFolderLimit = 40'000;
constexpr std::size_t kTreeFileLimit = 100'000;
constexpr std::size_t kSubfolderFileLimit = 60'000;

// One element of a listing filter: a name pattern, or text the name must contain.
struct FilterElement {
  std::u16string text;
  // Set from HasWildcards when the element is parsed.
  bool pattern = false;  // holds "*" or "?"

  bool Passes(const std::u16string& name) const {
    if (pattern) return NameMatchesPattern(text, name);
    // Both sides are lower-cased, so the element "Log" passes "setup.LOG.bak".
    return Contains(LowerCase(name), LowerCase(text));
  }
};

std::vector<FilterElement> ParseFilter(const std::u16string& filter) {
  std::vector<FilterElement> elements;
  // Only this exact text gives no elements, and PassesFilter lets every name through when there
  // are none.
  if (filter == u"*.*") return elements;
  std::size_t from = 0;
  // Running while `from <= size` takes the piece after the last ";". "*.dll;log" gives "*.dll"
  // (end 5, from 6), then "log" (end 9, from 10), and the loop stops.
  while (from <= filter.size()) {
    // find gives npos when no ";" is left; min turns that into the end of the text.
    const std::size_t end = std::min(filter.find(u';', from), filter.size());
    const std::u16string element = filter.substr(from, end - from);
    elements.push_back({element, HasWildcards(element)});
    from = end + 1;
  }
  return elements;
}

bool PassesFilter(const std::vector<FilterElement>& filter, const std::u16string& name) {
  if (filter.empty()) return true;
  for (const auto& element : filter)
    if (element.Passes(name)) return true;
  return false;
}

}  // namespace

std::vector<port::FindData> ReadFolder(RunContext& run, const std::u16string& folder,
                                       std::uint32_t& seen, bool* whole) {
  std::vector<port::FindData> entries;
  auto& files = run.port.files;
  // The folder already ends with a backslash, so this searches all its entries; walks take the
  // long form whatever the path's length.
  auto found = files.FindFirstFileW(LongPathForm(run.files, folder + u"*.*", kAlwaysLongPath));
  if (!found.ok()) {
    // A missing file or path counts as an empty folder read whole; any other failure lowers
    // `whole`.
    if (whole != nullptr && found.error != winerr::kFileNotFound &&
        found.error != winerr::kPathNotFound)
      *whole = false;
    return entries;
  }
  // Closes the search on every way out of the loop below.
  const ScopedFindHandle search(files, found.value.handle);
  port::FindData data = std::move(found.value.data);
  while (true) {
    if (data.fileName != u"." && data.fileName != u"..") entries.push_back(std::move(data));
    // "." and ".." are counted too, though they are not kept.
    if (++seen % kPumpEvery == 0) run.port.ui.PumpWaitingMessages();
    auto next = files.FindNextFileW(search.get());
    if (!next.ok()) {
      // Only the normal end of the search keeps `whole`; any other error ends reading with the
      // entries gathered so far.
      if (whole != nullptr && next.error != port::fileerr::kNoMoreFiles) *whole = false;
      break;
    }
    data = std::move(next.value);
  }
  return entries;
}

// ListingComplete goes back to true, the value a fresh listing starts from.
void ClearFolderLists(RunContext& run) {
  run.files.FileList.clear();
  run.files.FolderList.clear();
  run.files.FileListExists = false;
  run.files.FolderListExists = false;
  run.files.ListingComplete = true;
}

void ListFolderContents(RunContext& run, const std::u16string& folder, const std::u16string& filter,
                        int kind, bool recursive, bool append, bool includeRoot,
                        std::size_t maxFiles, std::size_t maxFolders) {
  // A blank or all-space folder returns before any list or flag is touched.
  if (Trim(folder).empty()) return;
  FileLayerSettings& state = run.files;
  const std::vector<FilterElement> elements = ParseFilter(filter);

  // Folder listings and fresh flat file listings stop at maxFolders; recursive, appending and
  // mixed listings stop at maxFiles.
  const bool intoFolders = kind == kListFolders;
  std::vector<std::u16string>& list = intoFolders ? state.FolderList : state.FileList;
  bool& exists = intoFolders ? state.FolderListExists : state.FileListExists;
  // Append on a list that does not exist yet starts a fresh one.
  const bool appending = append && exists;
  std::size_t limit = maxFiles;
  if (intoFolders)
    limit = maxFolders;
  else if (kind == kListFiles && !recursive && !appending)
    limit = maxFolders;
  if (!appending) {
    list.clear();
    state.ListingComplete = true;
  }
  exists = true;
  // Only the list just filled stays marked as existing: a mixed listing drops FolderList, and a
  // folder listing drops FileList.
  if (kind == kListFilesAndFolders) {
    state.FolderList.clear();
    state.FolderListExists = false;
  }
  if (intoFolders) {
    state.FileList.clear();
    state.FileListExists = false;
  }
  // An appended list already at its limit ends the call here.
  if (list.size() >= limit) return;

  const bool wantFiles = kind == kListFilesAndFolders || kind == kListFiles;
  const bool wantFolders = kind == kListFilesAndFolders || kind == kListFolders;
  // Listed paths are built from the root without the prefix, with exactly one trailing backslash
  // for joining names.
  const std::u16string root = WithoutLongPathPrefix(folder);
  if (root.empty()) return;
  const std::u16string rootPrefix = root.back() == u'\\' ? root : root + u"\\";
  // A root that is a junction or symbolic link lists nothing: what is behind it lives elsewhere.
  if (IsReparsePoint(run, root)) return;

  // Depth first with an explicit stack: a folder's entry, then its contents, then its next
  // sibling.
  struct Level {
    std::u16string path;  // with a trailing backslash
    std::vector<port::FindData> entries;
    std::size_t next = 0;
  };
  std::uint32_t seen = 0;
  std::vector<Level> stack;
  // Each folder read, including the root's, can lower ListingComplete.
  stack.push_back({rootPrefix, ReadFolder(run, rootPrefix, seen, &state.ListingComplete), 0});
  while (!stack.empty() && list.size() < limit) {
    Level& level = stack.back();
    if (level.next >= level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const port::FindData& entry = level.entries[level.next++];
    // Reparse entries are skipped before the folder test, so a linked folder is neither listed nor
    // entered.
    if (entry.attributes & port::kFileAttributeReparsePoint) continue;
    const std::u16string path = level.path + entry.fileName;
    if (entry.attributes & port::kFileAttributeDirectory) {
      // The folder is listed before its entries are read and pushed. The stack's top is taken
      // next, so its contents come before its next sibling. Under R, with R\A holding x.txt and
      // then R\B, a mixed listing gives R\A, R\A\x.txt, R\B.
      if (wantFolders) list.push_back(path);
      if (recursive && list.size() < limit) {
        auto entries = ReadFolder(run, path + u"\\", seen, &state.ListingComplete);
        stack.push_back({path + u"\\", std::move(entries), 0});
      }
    } else if (wantFiles && PassesFilter(elements, entry.fileName)) {
      list.push_back(path);
    }
  }
  // The folder is added as given, after everything else, and only while the limit allows it.
  if (includeRoot && list.size() < limit) list.push_back(folder);
}

bool DeleteFolderTree(RunContext& run, const std::u16string& folderPath) {
  std::u16string folder = folderPath;
  // One trailing backslash is dropped for the listing; the guard also gets the path as the caller
  // wrote it.
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  if (!MayDeleteUnder(run, folder, folderPath)) return false;
  // A recursive folder listing with the root appended last.
  ListFolderContents(run, folder, u"*.*", kListFolders, true, false, true, kTreeFileLimit,
                     kTreeFolderLimit);
  const std::vector<std::u16string> folders = run.files.FolderList;
  // An empty listing deletes nothing: a blank path, a root that is a reparse point, or a limit
  // reached before the root was added.
  if (folders.empty()) return false;
  // Its scope covers every deletion below.
  const DeletionBatch batch(run);
  bool failed = false;
  // The subfolders from the last listed back to the first, then the root (listed last).
  const std::size_t root = folders.size() - 1;
  for (std::size_t step = 0; step < folders.size(); ++step) {
    // Walks the listing backwards so each folder goes after the folders listed after it. For [R\A,
    // R\A\B, R\C, R] the order is R\C, R\A\B, R\A, then R.
    const std::size_t i = step < root ? root - 1 - step : root;
    const std::u16string& current = folders[i];
    const bool isRoot = i == root;
    // Only the folder's own files, since its subfolders have gone already. Files beyond the limit
    // stay, and then the folder's removal fails.
    ListFolderContents(run, current, u"*.*", kListFiles, false, false, false, kTreeFileLimit,
                       isRoot ? kTreeFolderLimit : kSubfolderFileLimit);
    // Attributes are cleared before each deletion so read-only, hidden and system files go too;
    // the deletion's result alone counts.
    const std::vector<std::u16string> files = run.files.FileList;
    for (const auto& file : files) {
      (void)SetAttributes(run, file, 0);
      if (!UniRemoveFile(run, file)) failed = true;
    }
    (void)SetAttributes(run, current, 0);
    // A failed removal is tried once more; only two failures in a row mark the tree as failed.
    if (!UniRemoveEmptyFolder(run, current) && !UniRemoveEmptyFolder(run, current)) failed = true;
  }
  // The lists end empty, not holding the last folder's files.
  ClearFolderLists(run);
  return !failed;
}

}  // namespace qoz
