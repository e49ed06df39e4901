/*
 * Reads environment variables as the logged-on user sees them, by expanding "%NAME%" with that
 * user's token, and takes the user's temporary folder from TMP or TEMP.
 */
#include "accounts/LoggedOnUserEnvironment.h"

#include "base/Text.h"

namespace qoz {

namespace {
constexpr std::uint32_t kExpansionBufferChars = 32000;
}  // namespace

std::u16string ExpandForLoggedOnUser(Port& port, const LoggedOnUserState& user,
                                     const std::u16string& name) {
  const std::u16string reference = u"%" + name + u"%";
  const auto expanded = port.security.ExpandEnvironmentStringsForUserW(
      user.LoggedOnUserToken, reference, kExpansionBufferChars);
  if (!expanded.ok()) return kNoUserVariable;
  std::u16string value = CutAtNul(expanded.value);
  // An undefined variable comes back unexpanded, so getting "%NAME%" back means the user lacks it.
  if (value == reference) return kNoUserVariable;
  return value;
}

void FindLoggedOnUserTemp(Port& port, LoggedOnUserState& user) {
  for (const char16_t* name : {u"TMP", u"TEMP"}) {
    const std::u16string value = ExpandForLoggedOnUser(port, user, name);
    if (value != kNoUserVariable) {
      user.LoggedOnUserTemp = value;
      break;
    }
  }
  // One trailing backslash is removed. When neither variable is found, LoggedOnUserTemp keeps its
  // earlier value.
  if (!user.LoggedOnUserTemp.empty() && user.LoggedOnUserTemp.back() == u'\\')
    user.LoggedOnUserTemp.pop_back();
}

}  // namespace qoz
