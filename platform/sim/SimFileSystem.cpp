#include "platform/sim/SimFileSystem.h"

#include <stdexcept>

#include "base/Text.h"

namespace qoz::sim {

SimFileSystem::SimFileSystem() { AddDrive(u'C'); }

void SimFileSystem::AddDrive(char16_t letter) {
  const char16_t key = UpperCase(std::u16string(1, letter))[0];
  auto root = std::make_unique<SimNode>();
  root->name = std::u16string(1, key) + u":";
  root->isFolder = true;
  root->attributes = kAttributeDirectory;
  drives_[key] = std::move(root);
}

SimNode* SimFileSystem::Root(char16_t drive) {
  const auto it = drives_.find(drive);
  return it == drives_.end() ? nullptr : it->second.get();
}

std::optional<std::vector<std::u16string>> SimFileSystem::Components(const std::u16string& path,
                                                                     char16_t& drive) {
  if (path.size() < 2 || path[1] != u':') return std::nullopt;
  drive = UpperCase(path.substr(0, 1))[0];
  std::vector<std::u16string> parts;
  std::size_t from = 2;
  while (from < path.size()) {
    if (path[from] != u'\\') return std::nullopt;
    const std::size_t next = path.find(u'\\', from + 1);
    const std::u16string part = path.substr(
        from + 1, next == std::u16string::npos ? std::u16string::npos : next - from - 1);
    if (!part.empty()) parts.push_back(part);
    if (next == std::u16string::npos) break;
    from = next;
  }
  return parts;
}

SimNode* SimFileSystem::Find(const std::u16string& path) {
  char16_t drive = 0;
  const auto parts = Components(path, drive);
  if (!parts) return nullptr;
  SimNode* node = Root(drive);
  for (const auto& part : *parts) {
    if (node == nullptr || !node->isFolder) return nullptr;
    const auto it = node->children.find(UpperCase(part));
    node = it == node->children.end() ? nullptr : it->second.get();
  }
  return node;
}

SimNode& SimFileSystem::MakeFolders(const std::u16string& path) {
  char16_t drive = 0;
  const auto parts = Components(path, drive);
  SimNode* node = parts ? Root(drive) : nullptr;
  if (node == nullptr) throw std::invalid_argument("not an absolute path on a known drive");
  for (const auto& part : *parts) {
    auto& child = node->children[UpperCase(part)];
    if (!child) {
      child = std::make_unique<SimNode>();
      child->name = part;
      child->isFolder = true;
      child->attributes = kAttributeDirectory;
    }
    if (!child->isFolder) throw std::invalid_argument("a file stands where a folder should");
    node = child.get();
  }
  return *node;
}

SimNode& SimFileSystem::PutFile(const std::u16string& path, std::vector<std::uint8_t> content) {
  const auto separator = path.rfind(u'\\');
  if (separator == std::u16string::npos) throw std::invalid_argument("no folder in path");
  SimNode& folder = MakeFolders(path.substr(0, separator));
  const std::u16string name = path.substr(separator + 1);
  auto& file = folder.children[UpperCase(name)];
  if (file && file->isFolder) throw std::invalid_argument("a folder stands where a file should");
  if (!file) file = std::make_unique<SimNode>();
  file->name = name;
  file->attributes = kAttributeArchive;
  file->content = std::move(content);
  return *file;
}

SimNode& SimFileSystem::PutExecutable(const std::u16string& path, std::uint16_t major,
                                      std::uint16_t minor) {
  SimNode& file = PutFile(path, {'M', 'Z'});
  port::FixedFileVersion version;
  version.fileVersionMS = (static_cast<std::uint32_t>(major) << 16) | minor;
  version.productVersionMS = version.fileVersionMS;
  file.versionResource = version;
  return file;
}

bool SimFileSystem::FolderExists(const std::u16string& path) {
  const SimNode* node = Find(path);
  return node != nullptr && node->isFolder;
}

bool SimFileSystem::FileExists(const std::u16string& path) {
  const SimNode* node = Find(path);
  return node != nullptr && !node->isFolder;
}

}  // namespace qoz::sim
