/*
 * Records writes of an object's security in the journal with the object's name and the parts
 * written. A preview skips the real write and reports success, so the caller goes on as if it had
 * been done. PartsWritten turns the flag bits into words.
 */
#include "platform/journal/JournalingSecurity.h"

#include <array>
#include <utility>

namespace qoz::journal {
namespace {

// The parts of a descriptor written, in the journal's words ("owner, access list").
std::u16string PartsWritten(std::uint32_t securityInformation) {
  constexpr std::array<std::pair<std::uint32_t, std::u16string_view>, 4> kParts = {{
      {port::kOwnerSecurityInformation, u"owner"},
      {port::kGroupSecurityInformation, u"group"},
      {port::kDaclSecurityInformation, u"access list"},
      {port::kSaclSecurityInformation, u"audit list"},
  }};
  std::u16string parts;
  // Parts always come in this order, whatever order the flags were given: owner with access list
  // gives "owner, access list", and flags naming none of the four give an empty detail.
  for (const auto& [flag, name] : kParts) {
    if ((securityInformation & flag) == 0) continue;
    if (!parts.empty()) parts += u", ";
    parts += name;
  }
  return parts;
}

}  // namespace

Status JournalingSecurity::SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                                                 std::uint32_t securityInformation,
                                                 const port::SecurityDescriptor& descriptor) {
  if (!c_.journal.active())
    return inner_.SetNamedSecurityInfoW(objectName, objectType, securityInformation, descriptor);
  const Status status =
      c_.journal.previewing()
          ? Status::Success()
          : inner_.SetNamedSecurityInfoW(objectName, objectType, securityInformation, descriptor);
  c_.journal.Record(Action::kChangeSecurity, objectName, PartsWritten(securityInformation),
                    status.error);
  return status;
}

}  // namespace qoz::journal
