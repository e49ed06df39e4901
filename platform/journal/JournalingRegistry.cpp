/*
 * Wraps the registry so that creating keys, deleting keys, and setting or deleting values go into
 * the journal under the key's full name, and in a preview are kept in memory instead of done. Open
 * handles are mapped to names in names_: ChildName builds each name from the parent's name, the
 * subkey and the view, Remember stores it, and RegCloseKey drops it. In a preview, keys made get
 * handles from c_.handles, deleted keys go into goneKeys_, and set or deleted values go into
 * values_. Opening, enumerating and querying check these first, so reads later in the same preview
 * agree with the writes before them.
 */
#include "platform/journal/JournalingRegistry.h"

#include "base/Text.h"

namespace qoz::journal {
namespace {

using port::RegKey;

// Only the two view bits of a caller's access mask, so a read-only probe looks in the same view as
// the create it precedes.
constexpr std::uint32_t kViewFlags = port::kKeyWow64_32Key | port::kKeyWow64_64Key;

// How to open what a create with these options would open: a link it would make, or find made
// already, is the link itself.
std::uint32_t OpenOptionsOf(std::uint32_t createOptions) {
  // With kRegOptionCreateLink set, the probe opens with kRegOptionOpenLink, so it sees the link
  // and not its target; any other options give 0.
  return (createOptions & port::kRegOptionCreateLink) != 0 ? port::kRegOptionOpenLink : 0;
}

// Names of the predefined roots; any handle not remembered in names_ and not one of these four
// shows as "(key)".
std::u16string RootName(RegKey key) {
  switch (key) {
    case port::kHkeyClassesRoot:
      return u"HKCR";
    case port::kHkeyCurrentUser:
      return u"HKCU";
    case port::kHkeyLocalMachine:
      return u"HKLM";
    case port::kHkeyUsers:
      return u"HKU";
    default:
      return u"(key)";
  }
}

// Removes a view suffix such as " (32-bit view)", leaving the path that goneKeys_ and values_ are
// keyed by.
std::u16string StripView(const std::u16string& name) {
  const std::size_t view = name.find(u" (");
  return view == std::u16string::npos ? name : name.substr(0, view);
}

// Returns the suffix with its leading space, or an empty string, so ChildName can pass a parent's
// view on to its child.
std::u16string ViewSuffix(const std::u16string& name) {
  const std::size_t view = name.find(u" (");
  return view == std::u16string::npos ? std::u16string() : name.substr(view);
}

// Matches case-insensitively on the end of the view-less name:
// "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs (32-bit view)" strips, upper-cases
// and ends with kTail, so it counts.
bool IsSharedCountKey(const std::u16string& name) {
  const std::u16string upper = UpperCase(StripView(name));
  constexpr std::u16string_view kTail = u"\\WINDOWS\\CURRENTVERSION\\SHAREDDLLS";
  return upper.size() >= kTail.size() && upper.ends_with(kTail);
}

// The value's data for the journal: strings as they stand, DWORDs in decimal, the rest by
// size.
std::u16string ValueText(std::uint32_t type, const std::vector<std::uint8_t>& data) {
  // Data is read as a little-endian DWORD from the first four bytes: bytes 01 02 00 00 give 513.
  // The last byte is cast before its 24-bit shift so the result is built unsigned; DWORD data
  // shorter than four bytes falls to the size text.
  if (type == port::kRegDword && data.size() >= 4) {
    const std::uint32_t number =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    const std::string text = std::to_string(number);
    return {text.begin(), text.end()};
  }
  // String types go through FromUtf16LeBytes and then CutAtNul.
  if (type == port::kRegSz || type == port::kRegExpandSz) return CutAtNul(FromUtf16LeBytes(data));
  // Any other type is described only by size and type number, e.g. "8 bytes of type 3".
  const std::string text = std::to_string(data.size()) + " bytes of type " + std::to_string(type);
  return {text.begin(), text.end()};
}

}  // namespace

// A handle this class never saw, such as a predefined root, is named by RootName.
std::u16string JournalingRegistry::NameOf(RegKey key) const {
  const auto found = names_.find(key);
  return found != names_.end() ? found->second : RootName(key);
}

// Example: a parent named "HKLM\SOFTWARE (32-bit view)", subKey "App" and access 0 give
// "HKLM\SOFTWARE\App (32-bit view)". An explicit view bit replaces the inherited suffix, and the
// 32-bit bit wins if both are set. An empty subKey gives the parent's own name.
std::u16string JournalingRegistry::ChildName(RegKey parent, const std::u16string& subKey,
                                             std::uint32_t access) const {
  const std::u16string parentName = NameOf(parent);
  std::u16string name = StripView(parentName);
  if (!subKey.empty()) name += u"\\" + subKey;
  if ((access & port::kKeyWow64_32Key) != 0) return name + u" (32-bit view)";
  if ((access & port::kKeyWow64_64Key) != 0) return name + u" (64-bit view)";
  return name + ViewSuffix(parentName);
}

void JournalingRegistry::Remember(RegKey key, std::u16string name) {
  names_[key] = std::move(name);
}

// True for a deleted key or anything under it, compared upper-cased and without view: a gone
// "HKLM\SOFTWARE\APP" matches "HKLM\Software\App\Sub" but not "HKLM\Software\Apple".
bool JournalingRegistry::PreviewGone(const std::u16string& name) const {
  if (goneKeys_.empty()) return false;
  const std::u16string upper = UpperCase(StripView(name));
  for (const std::u16string& gone : goneKeys_)
    if (upper == gone || (upper.starts_with(gone) && upper[gone.size()] == u'\\')) return true;
  return false;
}

// --- keys ------------------------------------------------------------------------------------

Result<RegKey> JournalingRegistry::PreviewCreateKey(RegKey parent, const std::u16string& subKey,
                                                    std::uint32_t options, std::uint32_t access,
                                                    const std::u16string& name) {
  // A key under a real parent that this preview has not deleted may already exist; if so, it is
  // opened and not recorded, since the create would make nothing. A parent made in the preview has
  // nothing under it on the machine.
  if (!c_.handles.Owns(parent) && !PreviewGone(name)) {
    Result<RegKey> existing = inner_.RegOpenKeyExW(parent, subKey, OpenOptionsOf(options), access);
    if (existing.ok()) {
      Remember(existing.value, name);
      return existing;
    }
    // Errors other than not-found are recorded and returned just as a real create would have
    // failed.
    if (existing.error != winerr::kFileNotFound) {
      c_.journal.Record(Action::kCreateKey, name, {}, existing.error);
      return existing;
    }
  }
  // Creating a key again after this preview deleted it brings it back under that exact name.
  goneKeys_.erase(UpperCase(StripView(name)));
  // The new handle is not real; RegCloseKey hands it back to c_.handles.
  const RegKey made = c_.handles.Allocate();
  names_[made] = name;
  c_.journal.Record(Action::kCreateKey, name);
  return Result<RegKey>::Success(made);
}

Result<RegKey> JournalingRegistry::RegCreateKeyExW(RegKey parent, const std::u16string& subKey,
                                                   std::uint32_t options, std::uint32_t access) {
  // With the journal off, calls pass straight through and no names are kept. Otherwise names are
  // remembered even while it is not active, so later records can name keys opened earlier.
  if (c_.journal.mode() == JournalMode::kOff)
    return inner_.RegCreateKeyExW(parent, subKey, options, access);
  if (!c_.journal.active()) {
    Result<RegKey> key = inner_.RegCreateKeyExW(parent, subKey, options, access);
    if (key.ok()) Remember(key.value, ChildName(parent, subKey, access));
    return key;
  }
  const std::u16string name = ChildName(parent, subKey, access);
  if (c_.journal.previewing()) return PreviewCreateKey(parent, subKey, options, access, name);

  // Probes whether the key already exists, read-only and in the same view, and closes the probe at
  // once.
  Result<RegKey> before = inner_.RegOpenKeyExW(parent, subKey, OpenOptionsOf(options),
                                               port::kKeyRead | (access & kViewFlags));
  if (before.ok()) (void)inner_.RegCloseKey(before.value);
  Result<RegKey> key = inner_.RegCreateKeyExW(parent, subKey, options, access);
  // Records only a failure or a key that did not exist before, so a create that merely opens an
  // existing key leaves no entry.
  if (!key.ok() || !before.ok()) c_.journal.Record(Action::kCreateKey, name, {}, key.error);
  if (key.ok()) Remember(key.value, name);
  return key;
}

Result<RegKey> JournalingRegistry::RegOpenKeyExW(RegKey parent, const std::u16string& subKey,
                                                 std::uint32_t options, std::uint32_t access) {
  if (c_.journal.mode() == JournalMode::kOff)
    return inner_.RegOpenKeyExW(parent, subKey, options, access);
  // A key made in a preview has no subkeys: reopening it with an empty subKey gives a new handle
  // with the same name, and any subKey is not found.
  if (c_.handles.Owns(parent)) {
    if (subKey.empty()) {
      const RegKey again = c_.handles.Allocate();
      names_[again] = NameOf(parent);
      return Result<RegKey>::Success(again);
    }
    return Result<RegKey>::Failure(winerr::kFileNotFound);
  }
  const std::u16string name = ChildName(parent, subKey, access);
  // A key this preview deleted, or anything under it, is not found even though it still exists on
  // the machine.
  if (c_.journal.previewing() && PreviewGone(name))
    return Result<RegKey>::Failure(winerr::kFileNotFound);
  Result<RegKey> key = inner_.RegOpenKeyExW(parent, subKey, options, access);
  if (key.ok()) Remember(key.value, name);
  return key;
}

Result<RegKey> JournalingRegistry::RegOpenCurrentUser(std::uint32_t access) {
  // Named plain "HKCU", whatever access was asked for.
  Result<RegKey> key = inner_.RegOpenCurrentUser(access);
  if (key.ok() && c_.journal.mode() != JournalMode::kOff) Remember(key.value, u"HKCU");
  return key;
}

Result<std::u16string> JournalingRegistry::RegEnumKeyExW(RegKey key, std::uint32_t index) {
  // Keys made in a preview have no subkeys to list.
  if (c_.handles.Owns(key)) return Result<std::u16string>::Failure(port::kErrorNoMoreItems);
  if (goneKeys_.empty() || !c_.journal.previewing()) return inner_.RegEnumKeyExW(key, index);
  // The subkeys the preview deleted are not counted.
  const std::u16string parent = StripView(NameOf(key));
  std::uint32_t seen = 0;
  // Walks the real indices, skips children this preview deleted, and returns the index-th visible
  // one. With A, B, C and B gone, index 1 passes A (seen 0), skips B, and returns C. Each call
  // restarts from 0, and the loop ends with the inner error once the real children run out.
  for (std::uint32_t real = 0;; ++real) {
    Result<std::u16string> child = inner_.RegEnumKeyExW(key, real);
    if (!child.ok()) return child;
    if (PreviewGone(parent + u"\\" + child.value)) continue;
    if (seen++ == index) return child;
  }
}

// The values as the machine has them. A value a preview deleted is still named here; reading it
// by name finds it gone.
Result<std::u16string> JournalingRegistry::RegEnumValueW(RegKey key, std::uint32_t index) {
  // A key made in a preview has no values on the machine.
  if (c_.handles.Owns(key)) return Result<std::u16string>::Failure(port::kErrorNoMoreItems);
  return inner_.RegEnumValueW(key, index);
}

Status JournalingRegistry::PreviewDeleteKey(RegKey parent, const std::u16string& subKey,
                                            std::uint32_t access, const std::u16string& name) {
  // Goes through this class's own open and enumerate, so earlier preview deletions count: a key
  // whose subkeys were all deleted in this preview may itself be deleted. A key that still has
  // subkeys is refused with access denied.
  if (c_.handles.Owns(parent) || PreviewGone(name)) return Status::Failure(winerr::kFileNotFound);
  Result<RegKey> key = RegOpenKeyExW(parent, subKey, 0, port::kKeyRead | (access & kViewFlags));
  if (!key.ok()) return Status::Failure(key.error);
  const bool hasSubkeys = RegEnumKeyExW(key.value, 0).ok();
  (void)RegCloseKey(key.value);
  if (hasSubkeys) return Status::Failure(winerr::kAccessDenied);
  goneKeys_.insert(UpperCase(StripView(name)));
  return Status::Success();
}

Status JournalingRegistry::DeleteKey(RegKey parent, const std::u16string& subKey,
                                     std::uint32_t access, bool inView) {
  // A delete without a view ignores the access bits, so its name carries only a view inherited
  // from the parent.
  const std::u16string name = ChildName(parent, subKey, inView ? access : 0);
  Status status;
  if (c_.journal.previewing())
    status = PreviewDeleteKey(parent, subKey, inView ? access : 0, name);
  else if (inView)
    status = inner_.RegDeleteKeyExW(parent, subKey, access);
  else
    status = inner_.RegDeleteKeyW(parent, subKey);
  // Recorded whether it succeeded or failed, with the error.
  c_.journal.Record(Action::kDeleteKey, name, {}, status.error);
  return status;
}

Status JournalingRegistry::RegDeleteKeyW(RegKey parent, const std::u16string& subKey) {
  if (!c_.journal.active()) return inner_.RegDeleteKeyW(parent, subKey);
  return DeleteKey(parent, subKey, 0, false);
}

Status JournalingRegistry::RegDeleteKeyExW(RegKey parent, const std::u16string& subKey,
                                           std::uint32_t access) {
  if (!c_.journal.active()) return inner_.RegDeleteKeyExW(parent, subKey, access);
  return DeleteKey(parent, subKey, access, true);
}

Status JournalingRegistry::RegCloseKey(RegKey key) {
  // The name is dropped first. Handles given out by a preview are released to c_.handles, and only
  // other handles reach the real close.
  names_.erase(key);
  if (c_.handles.Release(key)) return Status::Success();
  return inner_.RegCloseKey(key);
}

// --- values ----------------------------------------------------------------------------------

Result<port::RegValue> JournalingRegistry::RegQueryValueExW(RegKey key,
                                                            const std::u16string& valueName,
                                                            std::uint32_t bufferSize) {
  if (!values_.empty() && c_.journal.previewing()) {
    // Preview values are keyed by the upper-cased, view-less key name and the upper-cased value
    // name. A nullopt entry means the preview deleted the value.
    const auto found = values_.find({UpperCase(StripView(NameOf(key))), UpperCase(valueName)});
    if (found != values_.end()) {
      if (!found->second) return Result<port::RegValue>::Failure(winerr::kFileNotFound);
      port::RegValue value = *found->second;
      // bufferSize 0 asks for the size only. For a stored value of size 8, bufferSize 0 succeeds
      // with size 8 and empty data, and bufferSize 4 fails with kErrorMoreData.
      if (bufferSize == 0)
        value.data.clear();
      else if (bufferSize < value.size)
        return Result<port::RegValue>::Failure(port::kErrorMoreData);
      return Result<port::RegValue>::Success(std::move(value));
    }
  }
  // A key made in a preview holds no value that this preview has not set.
  if (c_.handles.Owns(key)) return Result<port::RegValue>::Failure(winerr::kFileNotFound);
  return inner_.RegQueryValueExW(key, valueName, bufferSize);
}

Status JournalingRegistry::RegSetValueExW(RegKey key, const std::u16string& valueName,
                                          std::uint32_t type,
                                          const std::vector<std::uint8_t>& data) {
  if (!c_.journal.active()) return inner_.RegSetValueExW(key, valueName, type, data);
  const std::u16string name = NameOf(key);
  Status status;
  if (c_.journal.previewing()) {
    // The size is taken from the data. No real write happens, so status stays default-constructed.
    values_[{UpperCase(StripView(name)), UpperCase(valueName)}] =
        port::RegValue{type, static_cast<std::uint32_t>(data.size()), data};
  } else {
    status = inner_.RegSetValueExW(key, valueName, type, data);
  }
  // Values under a SharedDLLs key are recorded as kSetSharedCount under the value name alone, not
  // the full path.
  const bool sharedCount = IsSharedCountKey(name);
  c_.journal.Record(sharedCount ? Action::kSetSharedCount : Action::kSetValue,
                    sharedCount ? valueName : name + u"\\" + valueName, ValueText(type, data),
                    status.error);
  return status;
}

Status JournalingRegistry::RegDeleteValueW(RegKey key, const std::u16string& valueName) {
  if (!c_.journal.active()) return inner_.RegDeleteValueW(key, valueName);
  const std::u16string name = NameOf(key);
  Status status;
  if (c_.journal.previewing()) {
    // Queries through this class, so values set or deleted earlier in this preview count. A
    // bufferSize of 0 only asks whether the value is there; a missing value fails with the query's
    // error and is not marked deleted.
    const Result<port::RegValue> present = RegQueryValueExW(key, valueName, 0);
    status = present.ok() ? Status::Success() : Status::Failure(present.error);
    if (status.ok()) values_[{UpperCase(StripView(name)), UpperCase(valueName)}] = std::nullopt;
  } else {
    status = inner_.RegDeleteValueW(key, valueName);
  }
  c_.journal.Record(Action::kDeleteValue, name + u"\\" + valueName, {}, status.error);
  return status;
}

}  // namespace qoz::journal
