// One line of the list action: an object's security descriptor as text, in the CSV form
//   "<name>",<type>,"DACL(<protection>):<trustee>,<mask>,<type>,<flags>:...;Owner:<trustee>"
// or the SDDL form
//   "<name>",<type>,"O:<sid>G:<sid>D:P(A;OICI;0x1200a9;;;S-1-5-32-545)..."
// Trustees are shown as names, SIDs or name=SID (s: of -lst); inherited entries only with
// i:y.
#pragma once

#include <functional>
#include <string>

#include "platform/SecurityDescriptor.h"
#include "tools/acltool/AclRequest.h"

namespace qoz::acltool {

std::u16string ListingLine(const std::u16string& name, int typeNumber,
                           const port::SecurityDescriptor& descriptor, const ListOptions& options,
                           const std::function<std::u16string(const std::u16string&)>& accountName);

}  // namespace qoz::acltool
