// What one command line of the ACL tool asks for, as the argument parser leaves it: the
// object, the actions, and the options of each action, with names and keywords already
// checked but trustees and permission names not yet resolved (that needs the machine).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qoz::acltool {

// -ot: the object types, numbered as SE_OBJECT_TYPE.
enum class ObjectType {
  kNone = 0,
  kFile = 1,
  kService = 2,
  kPrinter = 3,
  kRegistry = 4,
  kShare = 5,
  kWmi = 11
};

// -actn: the actions as bits of one set.
namespace action {
inline constexpr std::uint32_t kAce = 0x1;
inline constexpr std::uint32_t kList = 0x2;
inline constexpr std::uint32_t kSetOwner = 0x4;
inline constexpr std::uint32_t kSetGroup = 0x8;
inline constexpr std::uint32_t kClear = 0x10;
inline constexpr std::uint32_t kSetProtection = 0x40;
inline constexpr std::uint32_t kResetChildren = 0x80;
inline constexpr std::uint32_t kRestore = 0x800;
inline constexpr std::uint32_t kTrustee = 0x1000;
inline constexpr std::uint32_t kDomain = 0x2000;
}  // namespace action

// -rec: which objects below the named one are processed too.
enum class Recursion { kNo = 1, kContainers = 2, kObjects = 4, kContainersAndObjects = 6 };

// m: of -ace, numbered as ACCESS_MODE.
enum class AccessMode {
  kGrant = 1,
  kSet = 2,
  kDeny = 3,
  kRevoke = 4,
  kAuditSuccess = 5,
  kAuditFailure = 6
};

// A trustee as written: an account name, or a SID string (s:y).
struct TrusteeName {
  std::u16string name;
  bool isSid = false;
};

// One -ace.
struct AceChange {
  TrusteeName trustee;
  std::vector<std::u16string> permissions;          // p:, split at commas; checked at run time
  std::uint8_t inheritance = 0;                     // i: as ACE flags; 0: the object type's default
  std::vector<AccessMode> modes{AccessMode::kSet};  // two for "aud_succ,aud_fail"
  bool sacl = false;                                // w:sacl
};

// One -trst.
namespace trusteeaction {
inline constexpr std::uint32_t kReplace = 0x100;
inline constexpr std::uint32_t kRemove = 0x200;
inline constexpr std::uint32_t kCopy = 0x400;
}  // namespace trusteeaction
struct TrusteeChange {
  TrusteeName first;                  // n1, s1
  std::optional<TrusteeName> second;  // n2, s2
  std::uint32_t action = 0;           // ta:, 0 when not given (nothing is done)
  bool dacl = false;                  // w: names the DACL
  bool sacl = false;                  // w: names the SACL
};

// -op: what happens to an ACL's protection.
enum class Protection { kNoChange = 0, kUnprotect = 1, kProtectCopy = 2, kProtectNoCopy = 4 };

// -lst.
enum class ListFormat { kCsv, kSddl, kTab };
namespace listpart {
inline constexpr std::uint32_t kDacl = 1;
inline constexpr std::uint32_t kSacl = 2;
inline constexpr std::uint32_t kOwner = 4;
inline constexpr std::uint32_t kGroup = 8;
}  // namespace listpart
enum class TrusteeDisplay { kName = 1, kSid = 2, kBoth = 3 };
struct ListOptions {
  ListFormat format = ListFormat::kCsv;
  std::uint32_t parts = listpart::kDacl;
  bool inherited = false;
  TrusteeDisplay display = TrusteeDisplay::kName;
};

struct AclRequest {
  std::optional<std::u16string> objectName;           // -on
  ObjectType type = ObjectType::kNone;                // -ot
  std::uint32_t actions = 0;                          // -actn, accumulated
  std::vector<AceChange> aces;                        // -ace
  std::vector<TrusteeChange> trustees;                // -trst
  std::optional<TrusteeName> owner;                   // -ownr
  std::optional<TrusteeName> group;                   // -grp
  Protection daclProtection = Protection::kNoChange;  // -op dacl:
  Protection saclProtection = Protection::kNoChange;  // -op sacl:
  bool resetDacl = false;                             // -rst
  bool resetSacl = false;
  bool clearDacl = false;  // -clr
  bool clearSacl = false;
  Recursion recursion = Recursion::kNo;      // -rec
  std::vector<std::u16string> filters;       // -fltr
  ListOptions list;                          // -lst
  std::optional<std::u16string> logFile;     // -log
  std::optional<std::u16string> backupFile;  // -bckp
  bool ignoreErrors = false;                 // -ignoreerr
  bool silent = false;                       // -silent
  bool raw = false;                          // -raw (accepted; this tool never re-flags ACEs)
  bool registry32 = false;                   // -view 32: the 32-bit registry view
};

}  // namespace qoz::acltool
