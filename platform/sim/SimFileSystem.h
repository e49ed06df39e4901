// The simulated machine's file system: drives of folders and files with Windows name rules
// (names keep their case and compare without it). Files carry their bytes, their attributes
// and, for executables, a version resource.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"

namespace qoz::sim {

// FILE_ATTRIBUTE_* values.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

struct SimNode {
  std::u16string name;  // as created, case kept
  bool isFolder = false;
  std::uint32_t attributes = 0;
  std::vector<std::uint8_t> content;
  std::optional<port::FixedFileVersion> versionResource;
  std::map<std::u16string, std::unique_ptr<SimNode>> children;  // keyed by upper-cased name
};

class SimFileSystem {
 public:
  SimFileSystem();

  // Adds a drive ("D:") with an empty root folder.
  void AddDrive(char16_t letter);

  // The node at an absolute path ("C:\Folder\file.txt"), or null.
  SimNode* Find(const std::u16string& path);

  // Creates the folder and every missing folder above it; the folder.
  SimNode& MakeFolders(const std::u16string& path);

  // Creates or replaces a file, creating its folders; the file.
  SimNode& PutFile(const std::u16string& path, std::vector<std::uint8_t> content = {});

  // An executable with a version resource of major.minor.
  SimNode& PutExecutable(const std::u16string& path, std::uint16_t major, std::uint16_t minor);

  bool FolderExists(const std::u16string& path);
  bool FileExists(const std::u16string& path);

 private:
  // The path's components after the drive; nullopt when it is not an absolute drive path.
  static std::optional<std::vector<std::u16string>> Components(const std::u16string& path,
                                                               char16_t& drive);
  SimNode* Root(char16_t drive);

  std::map<char16_t, std::unique_ptr<SimNode>> drives_;  // keyed by upper-case letter
};

}  // namespace qoz::sim
