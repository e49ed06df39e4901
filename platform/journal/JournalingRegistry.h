// The registry as the journal sees it: keys made, values set and deleted, keys deleted, each
// recorded with the key's full name. In a preview the changes are kept here instead (the
// values set and deleted, the keys made and deleted), so later reads agree with them.
#pragma once

#include <map>
#include <set>
#include <unordered_map>

#include "platform/Registry.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingRegistry final : public port::Registry {
 public:
  explicit JournalingRegistry(JournalContext& context)
      : c_(context), inner_(context.inner.registry) {}

  Result<port::RegKey> RegCreateKeyExW(port::RegKey parent, const std::u16string& subKey,
                                       std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                     std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenCurrentUser(std::uint32_t access) override;
  Result<port::RegValue> RegQueryValueExW(port::RegKey key, const std::u16string& valueName,
                                          std::uint32_t bufferSize) override;
  Status RegSetValueExW(port::RegKey key, const std::u16string& valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override;
  Status RegDeleteValueW(port::RegKey key, const std::u16string& valueName) override;
  Status RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) override;
  Status RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                         std::uint32_t access) override;
  Result<std::u16string> RegEnumKeyExW(port::RegKey key, std::uint32_t index) override;
  Result<std::u16string> RegEnumValueW(port::RegKey key, std::uint32_t index) override;
  Status RegCloseKey(port::RegKey key) override;

 private:
  // The full name of an open key ("HKLM\SOFTWARE\App"), with " (32-bit view)" or
  // " (64-bit view)" when it was opened in a chosen view.
  std::u16string NameOf(port::RegKey key) const;
  std::u16string ChildName(port::RegKey parent, const std::u16string& subKey,
                           std::uint32_t access) const;
  void Remember(port::RegKey key, std::u16string name);
  bool PreviewGone(const std::u16string& name) const;
  Result<port::RegKey> PreviewCreateKey(port::RegKey parent, const std::u16string& subKey,
                                        std::uint32_t options, std::uint32_t access,
                                        const std::u16string& name);
  Status PreviewDeleteKey(port::RegKey parent, const std::u16string& subKey, std::uint32_t access,
                          const std::u16string& name);
  Status DeleteKey(port::RegKey parent, const std::u16string& subKey, std::uint32_t access,
                   bool inView);

  JournalContext& c_;
  port::Registry& inner_;
  // Keys opened while a journal is kept, until closed: the journal names keys by them.
  std::unordered_map<port::RegKey, std::u16string> names_;
  // A preview's changes: keys deleted (upper-cased names), and values set or deleted (by the
  // upper-cased key name and value name; no value means deleted).
  std::set<std::u16string> goneKeys_;
  std::map<std::pair<std::u16string, std::u16string>, std::optional<port::RegValue>> values_;
};

}  // namespace qoz::journal
