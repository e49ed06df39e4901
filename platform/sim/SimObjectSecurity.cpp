/*
 * Answers the named-security get and set calls and the account lookups for the simulated machine.
 * Reads walk from a root down to the object (FileLevels for files and folders, KeyLevels for
 * registry keys). Effective then merges each level's stored part with what Inherit hands down from
 * the level above. Writes store only the explicit part of the last level, so inheritance is worked
 * out again on every read. Services skip the walk and keep a whole descriptor in the machine's
 * service map. Account lookups search WellKnownAccounts first, then the machine's users, where an
 * empty user domain stands for the computer name.
 */
#include "platform/sim/SimObjectSecurity.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

namespace {

constexpr char16_t kAdministrators[] = u"S-1-5-32-544";
constexpr char16_t kUsers[] = u"S-1-5-32-545";
constexpr char16_t kSystem[] = u"S-1-5-18";
// Returned when SACL information is asked for without SeSecurityPrivilege enabled.
constexpr std::uint32_t kPrivilegeNotHeld = 1314;

// Sets only SID, mask and flags; the entry's type stays at port::Ace's default.
port::Ace AllowAce(std::u16string sid, std::uint32_t mask, std::uint8_t flags) {
  port::Ace ace;
  ace.sid = std::move(sid);
  ace.mask = mask;
  ace.flags = flags;
  return ace;
}

// Owned by Administrators, with SYSTEM as group and a present but empty DACL. Every other
// descriptor here starts from this one, and UnsetSecurity returns it unchanged.
port::SecurityDescriptor DefaultSecurity() {
  port::SecurityDescriptor descriptor;
  descriptor.owner = kAdministrators;
  descriptor.group = kSystem;
  descriptor.dacl = std::vector<port::Ace>{};
  return descriptor;
}

// What a child inherits from its parent's entries (those the parent has, inherited or not).
std::vector<port::Ace> Inherit(const std::vector<port::Ace>& parent, bool container) {
  std::vector<port::Ace> inherited;
  for (const port::Ace& ace : parent) {
    const std::uint8_t f = ace.flags;
    // The audit flags are carried over unchanged in whichever branch below applies.
    const std::uint8_t audit = f & (port::kSuccessfulAccessAceFlag | port::kFailedAccessAceFlag);
    port::Ace child = ace;
    // A container child of a container-inherit entry gets the entry and keeps both inherit flags
    // to pass on further, or flags 0 when no-propagate stops it here; either way any inherit-only
    // flag is cleared.
    if (container && (f & port::kContainerInheritAce)) {
      child.flags = (f & port::kNoPropagateInheritAce)
                        ? 0
                        : static_cast<std::uint8_t>(
                              f & (port::kObjectInheritAce | port::kContainerInheritAce));
    } else if (container && (f & port::kObjectInheritAce) && !(f & port::kNoPropagateInheritAce)) {
      // A folder receives an object-inherit-only entry only to hand it on to the files below it,
      // so inherit-only marks that the entry does not apply to the folder itself.
      child.flags = port::kObjectInheritAce | port::kInheritOnlyAce;
    } else if (!container && (f & port::kObjectInheritAce)) {
      // A file takes an object-inherit entry as a plain entry with no inherit flags of its own.
      child.flags = 0;
    } else {
      // Not inherited: entries with no flag matching the child's kind, and object-inherit entries
      // with no-propagate reaching a folder.
      continue;
    }
    // Every inherited entry is marked kInheritedAce; WriteObjectSecurity relies on this mark to
    // drop such entries instead of storing them.
    child.flags |= port::kInheritedAce | audit;
    inherited.push_back(child);
  }
  return inherited;
}

// One level of the way from a root to an object: its stored descriptor and whether it is a
// container.
struct Level {
  // Points at the node's own optional descriptor, so a write can create or change it in place; an
  // empty optional means nothing is stored.
  std::optional<port::SecurityDescriptor>* security;
  bool container;
};

// The descriptor Windows reports for the last level: the stored part, with the entries it
// inherits through the levels above.
port::SecurityDescriptor Effective(const std::vector<Level>& levels,
                                   const port::SecurityDescriptor& rootDefault) {
  // Holds the full effective DACL of the level just processed; the next level inherits from it.
  std::vector<port::Ace> aces;
  port::SecurityDescriptor last;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto& stored = *levels[i].security;
    // When nothing is stored, the root takes rootDefault and lower levels take DefaultSecurity,
    // which has no entries and so only inherits.
    port::SecurityDescriptor own = stored ? *stored : (i == 0 ? rootDefault : DefaultSecurity());
    std::vector<port::Ace> next = own.dacl.value_or(std::vector<port::Ace>{});
    // The root inherits nothing. A protected DACL blocks inheritance, so its list is only its
    // explicit entries, and the levels below inherit from that list.
    if (i > 0 && !own.daclProtected) {
      const auto inherited = Inherit(aces, levels[i].container);
      // Explicit entries come first and inherited ones after, which is the order reads report.
      next.insert(next.end(), inherited.begin(), inherited.end());
    }
    aces = std::move(next);
    last = std::move(own);
  }
  // Owner, group, SACL and the protection flags come from the last level alone; only the DACL
  // carries inheritance. An empty levels vector gives a default-constructed descriptor with an
  // empty DACL.
  last.dacl = aces;
  return last;
}

// The levels from the root down to a registry key named as the named-security calls name
// keys; empty when the key does not exist or the name has no known root.
std::vector<Level> KeyLevels(SimProcess& process, const std::u16string& name, int objectType) {
  auto parts = SimRegistryTree::Components(name);
  if (parts.empty()) return {};
  // The root's name is upper-cased, so "machine" and "MACHINE" both match.
  const std::u16string root = UpperCase(parts.front());
  parts.erase(parts.begin());
  // CLASSES_ROOT keeps the local-machine hive and is reached through SOFTWARE\Classes under it.
  SimHive hive = SimHive::kLocalMachine;
  std::vector<std::u16string> logical;
  if (root == u"MACHINE") {
    hive = SimHive::kLocalMachine;
  } else if (root == u"USERS") {
    hive = SimHive::kUsers;
  } else if (root == u"CURRENT_USER") {
    hive = SimHive::kUsers;
    // CURRENT_USER is the Users hive under the SID the thread acts as, or under the process's own
    // account when there is none.
    logical.push_back(process.impersonatedSid.value_or(process.userSid));
  } else if (root == u"CLASSES_ROOT") {
    logical = {u"SOFTWARE", u"Classes"};
  } else {
    return {};
  }
  logical.insert(logical.end(), parts.begin(), parts.end());
  // The 32-bit view is used when it is asked for explicitly, or for a plain key type when the
  // process runs a 32-bit program.
  const bool view32 = objectType == port::kSeRegistryWow64_32Key ||
                      (objectType == port::kSeRegistryKey && !process.is64BitImage);
  SimMachine& machine = process.machine();
  // Redirect maps the logical path to the physical one of the chosen view, and the walk below
  // follows that physical path.
  const auto physical = SimRegistryTree::Redirect(hive, logical, view32, machine.Is64Bit());
  SimRegKeyNode* node = &machine.RegistryTree().Root(hive);
  // Every key level counts as a container, the hive root included.
  std::vector<Level> levels{{&node->security, true}};
  for (const auto& part : physical) {
    // Subkeys are keyed in upper case, so lookups ignore case. A missing step empties the whole
    // result, which callers report as file not found.
    const auto it = node->subkeys.find(UpperCase(part));
    if (it == node->subkeys.end()) return {};
    node = it->second.get();
    levels.push_back({&node->security, true});
  }
  return levels;
}

struct FileTarget {
  // Nonzero means the walk failed; levels is then empty.
  std::uint32_t error = 0;
  std::vector<Level> levels;
};

FileTarget FileLevels(SimProcess& process, const std::u16string& name) {
  FileTarget target;
  SimPathRules rules;
  // Raises the length limit to 32767 instead of SimPathRules' MAX_PATH default.
  rules.maxLength = 32767;
  const auto path = ResolvePath(process, name, rules);
  if (!path.ok()) {
    target.error = path.error;
    return target;
  }
  const SimLocation location = process.machine().Files().Locate(path.value);
  if (location.node == nullptr) {
    // Passes on Locate's own error, and reports file not found when Locate gives none.
    target.error = location.error != 0 ? location.error : winerr::kFileNotFound;
    return target;
  }
  // Follows parent links upward and inserts each node at the front, so levels run from the root
  // first to the object last; the folder flag marks which levels are containers.
  for (SimNode* node = location.node; node != nullptr; node = node->parent)
    target.levels.insert(target.levels.begin(), Level{&node->security, node->isFolder});
  return target;
}

bool HoldsSecurityPrivilege(SimProcess& process) {
  // Only an enabled privilege counts; one merely present in withheldPrivileges' complement does
  // not.
  return process.enabledPrivileges.count("SeSecurityPrivilege") != 0;
}

// Writes lower-case hex without leading zeros, built from the low digit up. Zero gives "0x0"
// because the do loop runs once, and 255 gives "0xff".
std::u16string Hex(std::uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(kDigits[value & 0xF]));
    value >>= 4;
  } while (value != 0);
  return u"0x" + text;
}

std::u16string AclText(const std::vector<port::Ace>& aces) {
  std::u16string text;
  for (const port::Ace& ace : aces) {
    // Any type other than allowed or denied is written as AU.
    const std::u16string type = ace.type == port::kAccessAllowedAceType  ? u"A"
                                : ace.type == port::kAccessDeniedAceType ? u"D"
                                                                         : u"AU";
    text += u"(" + type + u";" + Hex(ace.flags) + u";" + Hex(ace.mask) + u";" + ace.sid + u")";
  }
  return text;
}

}  // namespace

const std::vector<SimWellKnownAccount>& WellKnownAccounts() {
  // Built once and shared by every caller; its views refer to string literals, so they stay valid.
  static const std::vector<SimWellKnownAccount> accounts = {
      {u"S-1-1-0", u"Everyone", u"", u"WD"},
      {u"S-1-3-0", u"CREATOR OWNER", u"", u"CO"},
      {u"S-1-5-11", u"Authenticated Users", u"NT AUTHORITY", u"AU"},
      {u"S-1-5-18", u"SYSTEM", u"NT AUTHORITY", u"SY"},
      {u"S-1-5-19", u"LOCAL SERVICE", u"NT AUTHORITY", u"LS"},
      {u"S-1-5-20", u"NETWORK SERVICE", u"NT AUTHORITY", u"NS"},
      {u"S-1-5-32-544", u"Administrators", u"BUILTIN", u"BA"},
      {u"S-1-5-32-545", u"Users", u"BUILTIN", u"BU"},
      {u"S-1-5-32-547", u"Power Users", u"BUILTIN", u"PU"},
  };
  return accounts;
}

std::optional<std::u16string> CanonicalSid(const std::u16string& text) {
  // An SDDL alias is matched first and ignoring case, so "ba" yields the Administrators SID.
  for (const auto& account : WellKnownAccounts())
    if (!account.alias.empty() && EqualsIgnoringCase(text, account.alias))
      return std::u16string(account.sid);
  // S-1-<authority>-<sub>...: digits between the dashes, at least one sub-authority.
  const std::u16string upper = UpperCase(text);
  // Upper-casing first lets a lower-case "s-1-" prefix through.
  if (!StartsWith(upper, u"S-1-")) return std::nullopt;
  std::size_t numbers = 0;
  std::size_t digits = 0;
  // The loop runs one past the end so that the last number is closed by the i == size case. Each
  // number needs 1 to 10 digits.
  for (std::size_t i = 4; i <= upper.size(); ++i) {
    if (i == upper.size() || upper[i] == u'-') {
      if (digits == 0 || digits > 10) return std::nullopt;
      ++numbers;
      digits = 0;
    } else if (upper[i] >= u'0' && upper[i] <= u'9') {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // The authority counts as one number, so 2 to 16 numbers means 1 to 15 sub-authorities. For
  // example, "S-1-5-18" gives 2 and passes, "S-1-5" gives 1 and fails, and "S-1--5" fails on an
  // empty number.
  if (numbers < 2 || numbers > 16) return std::nullopt;
  return upper;
}

Result<port::AccountInfo> LookUpAccountName(SimMachine& machine, const std::u16string& name) {
  using R = Result<port::AccountInfo>;
  std::u16string domain;
  std::u16string account = name;
  // A backslash splits the domain from the account name; without one, any domain matches.
  if (const std::size_t slash = name.find(u'\\'); slash != std::u16string::npos) {
    domain = name.substr(0, slash);
    account = name.substr(slash + 1);
  }
  // Well-known accounts are tried first, so a bare name shared with a machine user resolves to the
  // built-in account.
  for (const auto& known : WellKnownAccounts()) {
    if (!EqualsIgnoringCase(account, known.name)) continue;
    if (!domain.empty() && !EqualsIgnoringCase(domain, known.domain)) continue;
    return R::Success(
        {std::u16string(known.sid), std::u16string(known.name), std::u16string(known.domain)});
  }
  for (const SimUser& user : machine.Users()) {
    // A user without a domain of its own belongs to the computer, so "PC\User" matches through the
    // computer name.
    const std::u16string userDomain = user.domain.empty() ? machine.computerName : user.domain;
    if (!EqualsIgnoringCase(account, user.name)) continue;
    if (!domain.empty() && !EqualsIgnoringCase(domain, userDomain)) continue;
    return R::Success({user.sid, user.name, userDomain});
  }
  return R::Failure(port::secerr::kNoneMapped);
}

Result<port::AccountInfo> LookUpAccountSid(SimMachine& machine, const std::u16string& sid) {
  using R = Result<port::AccountInfo>;
  // Aliases and lower-case forms are accepted. Malformed text fails as an invalid SID, not as an
  // unmapped one.
  const auto canonical = CanonicalSid(sid);
  if (!canonical) return R::Failure(port::secerr::kInvalidSid);
  // An exact comparison is enough here, because the canonical form is upper case, like the table's
  // SIDs.
  for (const auto& known : WellKnownAccounts())
    if (*canonical == known.sid)
      return R::Success({*canonical, std::u16string(known.name), std::u16string(known.domain)});
  // User SIDs are compared ignoring case and returned in the form they are stored.
  for (const SimUser& user : machine.Users())
    if (EqualsIgnoringCase(user.sid, *canonical))
      return R::Success(
          {user.sid, user.name, user.domain.empty() ? machine.computerName : user.domain});
  return R::Failure(port::secerr::kNoneMapped);
}

port::SecurityDescriptor RootFolderSecurity() {
  // Used as rootDefault for a drive root with nothing stored; Effective hands these entries down
  // through Inherit according to their flags.
  port::SecurityDescriptor descriptor = DefaultSecurity();
  descriptor.dacl = std::vector<port::Ace>{AllowAce(kSystem, 0x1F01FF, 0x3),
                                           AllowAce(kAdministrators, 0x1F01FF, 0x3),
                                           AllowAce(kUsers, 0x1200A9, 0x3)};
  return descriptor;
}

port::SecurityDescriptor CommonAppDataSecurity() {
  port::SecurityDescriptor descriptor = DefaultSecurity();
  descriptor.owner = kSystem;
  // Protected, so nothing is inherited from the drive root and its DACL is exactly these four
  // entries.
  descriptor.daclProtected = true;
  descriptor.dacl = std::vector<port::Ace>{
      AllowAce(kSystem, 0x1F01FF, 0x3), AllowAce(kAdministrators, 0x1F01FF, 0x3),
      AllowAce(kUsers, 0x1200A9, 0x3),
      AllowAce(kUsers, 0x116, 0x2)};  // write data, append, write attributes, folders only
  return descriptor;
}

port::SecurityDescriptor RootKeySecurity() {
  // Used as rootDefault for a hive root with nothing stored.
  port::SecurityDescriptor descriptor = DefaultSecurity();
  descriptor.dacl = std::vector<port::Ace>{AllowAce(kSystem, 0xF003F, 0x2),
                                           AllowAce(kAdministrators, 0xF003F, 0x2),
                                           AllowAce(kUsers, 0x20019, 0x2)};
  return descriptor;
}

Result<port::SecurityDescriptor> ReadObjectSecurity(SimProcess& process,
                                                    const std::u16string& objectName,
                                                    int objectType, std::uint32_t information) {
  using R = Result<port::SecurityDescriptor>;
  // The privilege check comes before the lookup, so asking for a SACL on a missing object still
  // reports the privilege error.
  if ((information & port::kSaclSecurityInformation) && !HoldsSecurityPrivilege(process))
    return R::Failure(kPrivilegeNotHeld);
  port::SecurityDescriptor full;
  if (objectType == port::kSeService) {
    // Service names are keyed in upper case, so the lookup ignores case; the stored descriptor is
    // used as it is, without inheritance.
    const auto it = process.machine().services.find(UpperCase(objectName));
    if (it == process.machine().services.end()) return R::Failure(port::secerr::kServiceNotFound);
    full = it->second;
  } else if (objectType == port::kSeFileObject) {
    const FileTarget target = FileLevels(process, objectName);
    if (target.error != 0) return R::Failure(target.error);
    full = Effective(target.levels, RootFolderSecurity());
  } else if (objectType == port::kSeRegistryKey || objectType == port::kSeRegistryWow64_32Key) {
    const auto levels = KeyLevels(process, objectName, objectType);
    // An empty walk covers both an unknown root and a missing key.
    if (levels.empty()) return R::Failure(winerr::kFileNotFound);
    full = Effective(levels, RootKeySecurity());
  } else {
    return R::Failure(winerr::kInvalidParameter);
  }
  // Only the parts asked for are copied; the others keep the default of an empty descriptor.
  port::SecurityDescriptor result;
  if (information & port::kOwnerSecurityInformation) result.owner = full.owner;
  if (information & port::kGroupSecurityInformation) result.group = full.group;
  if (information & port::kDaclSecurityInformation) {
    result.dacl = full.dacl;
    result.daclProtected = full.daclProtected;
  } else {
    // Without DACL information the result still carries a present, empty DACL rather than none.
    result.dacl = std::vector<port::Ace>{};
  }
  if (information & port::kSaclSecurityInformation) {
    result.sacl = full.sacl;
    result.saclProtected = full.saclProtected;
  }
  return R::Success(result);
}

Status WriteObjectSecurity(SimProcess& process, const std::u16string& objectName, int objectType,
                           std::uint32_t information, const port::SecurityDescriptor& descriptor) {
  if ((information & port::kSaclSecurityInformation) && !HoldsSecurityPrivilege(process))
    return Status::Failure(kPrivilegeNotHeld);
  // The owner must be a well-formed SID or alias, but it is stored as given, not in canonical
  // form.
  if ((information & port::kOwnerSecurityInformation) && !CanonicalSid(descriptor.owner))
    return Status::Failure(port::secerr::kInvalidSid);
  port::SecurityDescriptor rootDefault = DefaultSecurity();
  if (objectType == port::kSeService) {
    const auto it = process.machine().services.find(UpperCase(objectName));
    if (it == process.machine().services.end())
      return Status::Failure(port::secerr::kServiceNotFound);
    // A service keeps its whole descriptor; it has no parent to inherit from.
    port::SecurityDescriptor& target = it->second;
    if (information & port::kOwnerSecurityInformation) target.owner = descriptor.owner;
    if (information & port::kGroupSecurityInformation) target.group = descriptor.group;
    // For a service, an absent DACL is stored as an empty list, and its SACL below is replaced
    // whole, inherited entries included.
    if (information & port::kDaclSecurityInformation)
      target.dacl = descriptor.dacl.value_or(std::vector<port::Ace>{});
    if (information & port::kSaclSecurityInformation) target.sacl = descriptor.sacl;
    return Status::Success();
  }
  std::vector<Level> levels;
  if (objectType == port::kSeFileObject) {
    FileTarget target = FileLevels(process, objectName);
    if (target.error != 0) return Status::Failure(target.error);
    levels = std::move(target.levels);
    rootDefault = RootFolderSecurity();
  } else if (objectType == port::kSeRegistryKey || objectType == port::kSeRegistryWow64_32Key) {
    levels = KeyLevels(process, objectName, objectType);
    if (levels.empty()) return Status::Failure(winerr::kFileNotFound);
    rootDefault = RootKeySecurity();
  } else {
    return Status::Failure(winerr::kInvalidParameter);
  }
  // Only the object itself, the last level, is written; the stored parts of its parents stay
  // untouched.
  std::optional<port::SecurityDescriptor>* stored = levels.back().security;
  // A first write to an object with nothing stored starts from the same default a read would use:
  // rootDefault for a root, DefaultSecurity otherwise. Parts not mentioned therefore keep the
  // values they were read with.
  if (!*stored) *stored = levels.size() == 1 ? rootDefault : DefaultSecurity();
  port::SecurityDescriptor& target = **stored;
  if (information & port::kOwnerSecurityInformation) target.owner = descriptor.owner;
  if (information & port::kGroupSecurityInformation) target.group = descriptor.group;
  if (information & port::kDaclSecurityInformation) {
    // Only the explicit entries are the object's own; the inherited ones come from above.
    std::vector<port::Ace> own;
    // Entries marked inherited are dropped because the next read recomputes them from the parents,
    // so writing back a descriptor that was read does not duplicate them.
    for (const port::Ace& ace : descriptor.dacl.value_or(std::vector<port::Ace>{}))
      if (!ace.Inherited()) own.push_back(ace);
    target.dacl = own;
    // With neither flag set, the stored protection is kept. With both set, unprotect wins because
    // it is applied last. The SACL below follows the same rules.
    if (information & port::kProtectedDaclSecurityInformation) target.daclProtected = true;
    if (information & port::kUnprotectedDaclSecurityInformation) target.daclProtected = false;
  }
  if (information & port::kSaclSecurityInformation) {
    target.sacl.clear();
    for (const port::Ace& ace : descriptor.sacl)
      if (!ace.Inherited()) target.sacl.push_back(ace);
    if (information & port::kProtectedSaclSecurityInformation) target.saclProtected = true;
    if (information & port::kUnprotectedSaclSecurityInformation) target.saclProtected = false;
  }
  return Status::Success();
}

// Passed as `unset` to SecurityText, so a node holding exactly this default prints as nothing.
port::SecurityDescriptor UnsetSecurity() { return DefaultSecurity(); }

std::u16string SecurityText(const std::optional<port::SecurityDescriptor>& descriptor,
                            const port::SecurityDescriptor& unset) {
  // A stored descriptor equal to `unset` prints like none, so a default that was created but never
  // changed leaves no trace in snapshots.
  if (!descriptor || *descriptor == unset) return u"";
  std::u16string text = u"O:" + descriptor->owner + u" G:" + descriptor->group + u" D:" +
                        (descriptor->daclProtected ? u"P" : u"") +
                        AclText(descriptor->dacl.value_or(std::vector<port::Ace>{}));
  // The D: part is always written; the S: part only when there are SACL entries or the SACL is
  // protected.
  if (!descriptor->sacl.empty() || descriptor->saclProtected)
    text +=
        u" S:" + std::u16string(descriptor->saclProtected ? u"P" : u"") + AclText(descriptor->sacl);
  return text;
}

}  // namespace qoz::sim
