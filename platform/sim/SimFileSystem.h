// The simulated machine's file system: drives and network shares of folders and files with
// the rules Windows applies to them.
//
// - Names keep their case and compare without it; names that are no 8.3 names get a short
//   name (BASE~1.EXT), which paths and directory searches also match. A file that replaces
//   another named by its short name takes over the long name, as the file system's name
//   tunnelling gives it back.
// - Paths: drive paths, "\\server\share" paths, and their "\\?\" and "\\?\UNC\" forms.
//   Without the prefix a path is normalised ("/", ".", "..", trailing dots and blanks of the
//   last name) and limited to MAX_PATH; with it a path is taken literally and may be long.
// - Attributes (read-only refuses deletion and writing; hidden and system files refuse to be
//   replaced by a file of other attributes), reparse points (junctions and symbolic links,
//   followed inside a path, never deleted through), open handles with access and share
//   modes (on folders too, opened with backup semantics), deletion through a handle when its
//   last handle closes, byte ranges locked by another process, files that a running program
//   or loaded module holds, and the working folders of running processes.
// - A handle keeps its object wherever the object goes, and the object's final path says
//   where that is now. A folder with an open handle anywhere below it cannot be moved or
//   renamed (NTFS refuses it with ERROR_ACCESS_DENIED), so a path that was followed to an open
//   object cannot be changed under it.
// - Directory searches match as the system does, with its special meaning of "*." and "?"
//   and the match on the 8.3 name.
//
// Every operation reports the Windows error code the real call gives. The setup helpers at
// the end let a test build any of this in a line or two.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SecurityDescriptor.h"
#include "platform/System.h"
#include "platform/sim/SimImage.h"

namespace qoz::sim {

// FILE_ATTRIBUTE_* values.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// Reparse tags.
inline constexpr std::uint32_t kReparseTagMountPoint = 0xA0000003;
inline constexpr std::uint32_t kReparseTagSymlink = 0xA000000C;

class SimFileSystem;
struct SimOpenFile;

// A byte range another process has locked (LockFileEx).
struct SimRangeLock {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct SimNode {
  std::u16string name;       // as created, case kept
  std::u16string shortName;  // the 8.3 name; empty when the name is an 8.3 name
  bool isFolder = false;
  std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_* as stored (0 for a plain file)
  std::vector<std::uint8_t> content;
  std::uint64_t lastWriteTime = 0;  // a file time: set when content is written, kept by a copy
  std::optional<port::FixedFileVersion> versionResource;
  SimImage image;  // what an executable carries besides its bytes; travels with the file
  std::map<std::u16string, std::unique_ptr<SimNode>> children;  // keyed by upper-cased name
  std::set<std::u16string> shortNamesInUse;  // upper-cased short names of the children
  SimNode* parent = nullptr;
  std::u16string reparseTarget;   // a junction's or symbolic link's target; empty otherwise
  bool permissionsReset = false;  // an empty DACL was applied: it inherits from its parent
  // Its own part of the security descriptor (SimObjectSecurity.h); none: owned by
  // Administrators, no entries of its own, inheriting everything.
  std::optional<port::SecurityDescriptor> security;
  bool deletePending = false;       // deleted while open; goes when its last handle closes
  std::vector<SimOpenFile*> opens;  // the open handles on it
  std::vector<SimRangeLock> locks;  // ranges other processes hold locked

  bool IsReparsePoint() const { return !reparseTarget.empty(); }
  // The attributes GetFileAttributesW reports.
  std::uint32_t ReportedAttributes() const;
};

// An open file: the object a file handle refers to.
struct SimOpenFile {
  SimOpenFile(SimFileSystem& fs, SimNode& n, std::uint32_t a, std::uint32_t s);
  virtual ~SimOpenFile();
  SimOpenFile(const SimOpenFile&) = delete;
  SimOpenFile& operator=(const SimOpenFile&) = delete;

  SimFileSystem& files;
  SimNode* node;
  std::uint32_t access;     // GENERIC_READ / GENERIC_WRITE / DELETE
  std::uint32_t shareMode;  // FILE_SHARE_*
  std::int64_t position = 0;
};

// A path taken apart: its root ("C:" or "\\SERVER\SHARE", upper-cased) and its names.
struct SimPath {
  std::u16string root;
  std::vector<std::u16string> parts;
  bool trailingSeparator = false;
  bool prefixed = false;  // given in the "\\?\" form
};

// Where a path leads: the node (null when its last name is missing), the folder it is in,
// and the error when the path cannot be followed that far.
struct SimLocation {
  SimNode* node = nullptr;
  SimNode* parent = nullptr;
  std::u16string name;
  std::uint32_t error = 0;
};

// A scheduled MoveFileExW(MOVEFILE_DELAY_UNTIL_REBOOT): the full paths the call resolved (the
// "\??\" form of PendingFileRenameOperations is understood too); target empty for a deletion.
struct SimPendingRename {
  std::u16string source;
  std::u16string target;
  bool replaceExisting = false;  // MOVEFILE_REPLACE_EXISTING was given
};

class SimFileSystem {
 public:
  SimFileSystem();
  ~SimFileSystem();
  SimFileSystem(const SimFileSystem&) = delete;
  SimFileSystem& operator=(const SimFileSystem&) = delete;

  // --- Machine wiring (set by the machine) ---
  // Whether a running program's image or a loaded module is this file.
  std::function<bool(const SimNode&)> heldByProgram;
  // Whether this folder is a running process's working folder.
  std::function<bool(const SimNode&)> isWorkingFolder;
  // The machine's time as a file time, for what is written now.
  std::function<std::uint64_t()> now;
  // Whether new long names get an 8.3 name.
  bool generateShortNames = true;
  // The operations scheduled for the next restart, in order.
  std::vector<SimPendingRename> pendingRenames;

  // --- Paths ---
  // Takes a path apart. Relative paths are resolved against `currentDirectory`. Without the
  // "\\?\" form the full path must be shorter than `maxLength` (ERROR_PATH_NOT_FOUND, or
  // ERROR_FILENAME_EXCED_RANGE for folder creation's 248). `wildcards` admits "*" and "?"
  // in the last name.
  Result<SimPath> ParsePath(const std::u16string& path, const std::u16string& currentDirectory,
                            std::size_t maxLength, bool wildcards = false,
                            std::uint32_t tooLongError = 3) const;
  // Follows a path to its node, through junctions in the middle.
  SimLocation Locate(const SimPath& path);

  // --- The calls of the file-system port, on parsed paths ---
  Result<std::shared_ptr<SimOpenFile>> Open(const SimPath& path, std::uint32_t access,
                                            std::uint32_t shareMode, std::uint32_t disposition,
                                            std::uint32_t flagsAndAttributes);
  Result<std::uint32_t> Read(SimOpenFile& file, std::uint8_t* buffer, std::uint32_t count);
  port::ByHandleFileInformation Information(const SimOpenFile& file) const;
  // Where the object is now: "\\?\C:\A\b.txt", "\\?\UNC\server\share\x"; ERROR_FILE_NOT_FOUND
  // for an object no longer on any drive.
  Result<std::u16string> FinalPath(const SimNode& node) const;
  Status SetDisposition(SimOpenFile& file, bool deleteFile);
  Result<std::uint32_t> Write(SimOpenFile& file, const std::uint8_t* data, std::uint32_t count);
  Result<std::int64_t> Seek(SimOpenFile& file, std::int64_t distance, std::uint32_t method);
  Result<port::FileAttributeData> Attributes(const SimPath& path);
  Status SetAttributes(const SimPath& path, std::uint32_t attributes);
  Status DeleteFile(const SimPath& path);
  Status RemoveFolder(const SimPath& path);
  Status CreateFolder(const SimPath& path);
  Status CopyFile(const SimPath& source, const SimPath& target, bool failIfExists);
  Status MoveFile(const SimPath& source, const SimPath& target, std::uint32_t flags);
  Result<std::vector<port::FindData>> Search(const SimPath& pattern);
  Status ResetPermissions(const SimPath& path);

  // Whether a name matches a search pattern's last component as FindFirstFileW matches.
  static bool NameMatches(std::u16string_view pattern, std::u16string_view name);
  // The 8.3 name Windows would give `name` in a folder that uses `inUse`; empty when the
  // name is an 8.3 name already.
  static std::u16string ShortNameFor(std::u16string_view name,
                                     const std::set<std::u16string>& inUse);

  // --- Setup and inspection for tests (paths in any absolute form, no length limit) ---
  // Adds a drive ("D:") with an empty root folder.
  void AddDrive(char16_t letter);
  // Adds a network share ("\\server\share") with an empty root folder.
  void AddShare(const std::u16string& uncRoot);
  // The node at an absolute path, or null.
  SimNode* Find(const std::u16string& path);
  // Creates the folder and every missing folder above it; the folder.
  SimNode& MakeFolders(const std::u16string& path);
  // Creates or replaces a file, creating its folders; the file.
  SimNode& PutFile(const std::u16string& path, std::vector<std::uint8_t> content = {});
  SimNode& PutText(const std::u16string& path, std::string_view bytes);
  // An executable with a version resource of major.minor: a PE image of the subsystem
  // (2 windowed, 3 console) that asks for Windows 6.0; subsystem 0 makes a bare "MZ" file (an
  // MS-DOS program).
  static constexpr std::uint16_t kSubsystemWindowsGui = 2;
  static constexpr std::uint16_t kSubsystemWindowsCui = 3;
  SimNode& PutExecutable(const std::u16string& path, std::uint16_t major, std::uint16_t minor,
                         std::uint16_t subsystem = kSubsystemWindowsGui);
  // A junction (folder) or symbolic link (file) at `path` to `target`.
  SimNode& AddJunction(const std::u16string& path, const std::u16string& target);
  SimNode& AddFileSymlink(const std::u16string& path, const std::u16string& target);
  // Another program, allowed to write the folder above `folder`, moves the folder aside (to
  // `folder` + ".moved") and puts a junction to `target` in its place. False, and nothing
  // changed, when the move is refused (something below the folder is open).
  bool SwapForJunction(const std::u16string& folder, const std::u16string& target);
  // Opens the file as another program would, until the returned object is released.
  std::shared_ptr<SimOpenFile> Occupy(const std::u16string& path, std::uint32_t access,
                                      std::uint32_t shareMode);
  // Locks a byte range as another program would.
  void LockRange(const std::u16string& path, std::uint64_t offset, std::uint64_t length);
  // A file's content as bytes in a string.
  std::string Text(const std::u16string& path);

  // The root folders, by upper-cased root ("C:", "\\SERVER\SHARE").
  const std::map<std::u16string, std::unique_ptr<SimNode>>& Roots() const { return roots_; }

  bool FolderExists(const std::u16string& path);
  bool FileExists(const std::u16string& path);

  // Called by an open file when its handle closes.
  void Closed(SimOpenFile& file);

 private:
  SimNode* Root(const std::u16string& key);
  SimNode* Child(SimNode& folder, const std::u16string& name);
  SimNode& Insert(SimNode& folder, std::unique_ptr<SimNode> node);
  std::unique_ptr<SimNode> Detach(SimNode& node);
  bool Held(const SimNode& node) const { return heldByProgram && heldByProgram(node); }
  std::uint64_t Now() const { return now ? now() : 0; }
  Result<SimPath> SetupPath(const std::u16string& path) const;

  std::map<std::u16string, std::unique_ptr<SimNode>> roots_;  // "C:", "\\SERVER\SHARE"
  std::set<std::u16string> servers_;                          // "\\SERVER"
};

}  // namespace qoz::sim
