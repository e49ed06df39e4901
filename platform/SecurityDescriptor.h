// A security descriptor as plain data: owner, group, DACL and SACL with their ACEs, the
// trustees as SID strings ("S-1-5-32-545", as ConvertSidToStringSidW writes them). Both ports
// read and write objects' security in this form (Security::GetNamedSecurityInfoW and
// SetNamedSecurityInfoW); the Windows port converts it to and from the binary form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qoz::port {

// SE_OBJECT_TYPE of the named-security calls.
inline constexpr int kSeFileObject = 1;
inline constexpr int kSeService = 2;
inline constexpr int kSeRegistryKey = 4;
inline constexpr int kSeRegistryWow64_32Key = 12;  // the 32-bit view of a 64-bit Windows

// SECURITY_INFORMATION bits.
inline constexpr std::uint32_t kOwnerSecurityInformation = 0x1;
inline constexpr std::uint32_t kGroupSecurityInformation = 0x2;
inline constexpr std::uint32_t kDaclSecurityInformation = 0x4;
inline constexpr std::uint32_t kSaclSecurityInformation = 0x8;
inline constexpr std::uint32_t kProtectedDaclSecurityInformation = 0x80000000;
inline constexpr std::uint32_t kProtectedSaclSecurityInformation = 0x40000000;
inline constexpr std::uint32_t kUnprotectedDaclSecurityInformation = 0x20000000;
inline constexpr std::uint32_t kUnprotectedSaclSecurityInformation = 0x10000000;

// ACE types.
inline constexpr std::uint8_t kAccessAllowedAceType = 0;
inline constexpr std::uint8_t kAccessDeniedAceType = 1;
inline constexpr std::uint8_t kSystemAuditAceType = 2;

// ACE flags.
inline constexpr std::uint8_t kObjectInheritAce = 0x01;
inline constexpr std::uint8_t kContainerInheritAce = 0x02;
inline constexpr std::uint8_t kNoPropagateInheritAce = 0x04;
inline constexpr std::uint8_t kInheritOnlyAce = 0x08;
inline constexpr std::uint8_t kInheritedAce = 0x10;
inline constexpr std::uint8_t kInheritanceFlags = 0x0F;
inline constexpr std::uint8_t kSuccessfulAccessAceFlag = 0x40;
inline constexpr std::uint8_t kFailedAccessAceFlag = 0x80;

// One access-control entry.
struct Ace {
  std::uint8_t type = kAccessAllowedAceType;
  std::uint8_t flags = 0;
  std::uint32_t mask = 0;
  std::u16string sid;

  bool Inherited() const { return (flags & kInheritedAce) != 0; }
  friend bool operator==(const Ace&, const Ace&) = default;
};

struct SecurityDescriptor {
  std::u16string owner;                  // empty when not read
  std::u16string group;                  // empty when not read
  std::optional<std::vector<Ace>> dacl;  // nullopt: a NULL DACL (everyone has full access)
  std::vector<Ace> sacl;
  bool daclProtected = false;  // SE_DACL_PROTECTED: nothing inherited from the parent
  bool saclProtected = false;  // SE_SACL_PROTECTED

  friend bool operator==(const SecurityDescriptor&, const SecurityDescriptor&) = default;
};

}  // namespace qoz::port
