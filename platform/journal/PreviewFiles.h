// The files and folders as a preview has left them: what it deleted is gone, what it made or
// changed is there with its attributes. Everything else is read from the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace qoz::journal {

// The path without the "\\?\" long-path prefix ("\\?\UNC\" becomes "\\"), as the journal
// shows it.
std::u16string PlainPath(const std::u16string& path);

class PreviewFiles {
 public:
  struct Entry {
    bool present = false;
    bool folder = false;
    std::uint32_t attributes = 0;
  };

  // What the preview did to the path, when it did anything.
  std::optional<Entry> Find(const std::u16string& path) const;

  void MarkGone(const std::u16string& path);
  void MarkPresent(const std::u16string& path, bool folder, std::uint32_t attributes);

  bool empty() const { return entries_.empty(); }

 private:
  // Paths compare without letter case and without a trailing backslash.
  static std::u16string Key(const std::u16string& path);

  std::unordered_map<std::u16string, Entry> entries_;
};

}  // namespace qoz::journal
