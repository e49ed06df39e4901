/*
 * Formats one object's security descriptor as a single line, either in an SDDL-like form or in a
 * colon-and-comma separated form. ListingLine builds a short-lived Lister over the options and the
 * name lookup, selects the descriptor parts named by options.parts, and wraps them after the
 * quoted name and the type number. Both forms leave out inherited entries unless the options ask
 * for them, and print masks and flags through the same hex helper.
 */
#include "tools/acltool/AclListing.h"

#include <string>
#include <vector>

namespace qoz::acltool {

namespace {

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Hex(std::uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // The do-while emits at least one digit, so zero gives 0x0; digits are lowercase with no
  // padding, e.g. 0x1f01ff.
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return Ascii("0x" + text);
}

std::u16string Decimal(int value) { return Ascii(std::to_string(value)); }

class Lister {
 public:
  // Both members are references, so a Lister must not outlive the options and the lookup passed
  // here; ListingLine keeps it local.
  Lister(const ListOptions& options,
         const std::function<std::u16string(const std::u16string&)>& accountName)
      : options_(options), accountName_(accountName) {}

  std::u16string Trustee(const std::u16string& sid) const {
    switch (options_.display) {
      case TrusteeDisplay::kSid:
        return sid;
      case TrusteeDisplay::kBoth:
        // kBoth yields name=sid; any display other than kSid or kBoth calls the lookup for the
        // name alone.
        return accountName_(sid) + u"=" + sid;
      default:
        return accountName_(sid);
    }
  }

  std::vector<port::Ace> Shown(const std::vector<port::Ace>& acl) const {
    std::vector<port::Ace> shown;
    for (const port::Ace& ace : acl)
      if (options_.inherited || !ace.Inherited()) shown.push_back(ace);
    return shown;
  }

  std::u16string CsvAcl(const std::u16string& title, const std::vector<port::Ace>& acl,
                        bool isProtected) const {
    // Example output: DACL(protected):name,0x1f01ff,allow,0x3:other,0x1,deny,0x0, with colons only
    // between entries.
    std::u16string text = title + u"(" + (isProtected ? u"protected" : u"not_protected") + u"):";
    bool first = true;
    for (const port::Ace& ace : Shown(acl)) {
      if (!first) text += u":";
      first = false;
      text += Trustee(ace.sid) + u"," + Hex(ace.mask) + u"," + AceTypeName(ace.type) + u"," +
              Hex(ace.flags);
    }
    return text;
  }

  static std::u16string AceTypeName(std::uint8_t type) {
    switch (type) {
      case port::kAccessAllowedAceType:
        return u"allow";
      case port::kAccessDeniedAceType:
        return u"deny";
      // Any type other than allow or deny is printed as audit.
      default:
        return u"audit";
    }
  }

  // Flag letters are appended in this fixed order, so OI always comes before CI whatever the bit
  // values.
  static std::u16string SddlFlags(std::uint8_t flags) {
    std::u16string text;
    if (flags & port::kObjectInheritAce) text += u"OI";
    if (flags & port::kContainerInheritAce) text += u"CI";
    if (flags & port::kNoPropagateInheritAce) text += u"NP";
    if (flags & port::kInheritOnlyAce) text += u"IO";
    if (flags & port::kInheritedAce) text += u"ID";
    if (flags & port::kSuccessfulAccessAceFlag) text += u"SA";
    if (flags & port::kFailedAccessAceFlag) text += u"FA";
    return text;
  }

  std::u16string SddlAcl(const std::vector<port::Ace>& acl) const {
    std::u16string text;
    for (const port::Ace& ace : Shown(acl)) {
      const std::u16string type = ace.type == port::kAccessAllowedAceType  ? u"A"
                                  : ace.type == port::kAccessDeniedAceType ? u"D"
                                                                           : u"AU";
      // Example: an allow entry with both inherit flags prints (A;OICI;0x1f01ff;;;sid); the two
      // object-type fields stay empty.
      text += u"(" + type + u";" + SddlFlags(ace.flags) + u";" + Hex(ace.mask) + u";;;" + ace.sid +
              u")";
    }
    return text;
  }

 private:
  const ListOptions& options_;
  const std::function<std::u16string(const std::u16string&)>& accountName_;
};

}  // namespace

std::u16string ListingLine(
    const std::u16string& name, int typeNumber, const port::SecurityDescriptor& descriptor,
    const ListOptions& options,
    const std::function<std::u16string(const std::u16string&)>& accountName) {
  const Lister lister(options, accountName);
  std::u16string parts;
  const std::vector<port::Ace> noAces;
  // A null DACL is read as an empty list so CsvAcl can run; the CSV form then shows no entries,
  // while the SDDL form prints NO_ACCESS_CONTROL instead.
  const std::vector<port::Ace>& dacl = descriptor.dacl ? *descriptor.dacl : noAces;
  if (options.format == ListFormat::kSddl) {
    // SDDL parts are concatenated with no separator in owner, group, DACL, SACL order.
    if (options.parts & listpart::kOwner) parts += u"O:" + descriptor.owner;
    if (options.parts & listpart::kGroup) parts += u"G:" + descriptor.group;
    if (options.parts & listpart::kDacl)
      parts += u"D:" + std::u16string(descriptor.daclProtected ? u"P" : u"") +
               (descriptor.dacl ? lister.SddlAcl(dacl) : u"NO_ACCESS_CONTROL");
    if (options.parts & listpart::kSacl)
      parts += u"S:" + std::u16string(descriptor.saclProtected ? u"P" : u"") +
               lister.SddlAcl(descriptor.sacl);
  } else {
    // CSV parts are joined with semicolons in DACL, SACL, owner, group order, so the first part
    // added carries no leading separator.
    auto add = [&parts](const std::u16string& part) {
      if (!parts.empty()) parts += u";";
      parts += part;
    };
    if (options.parts & listpart::kDacl)
      add(lister.CsvAcl(u"DACL", dacl, descriptor.daclProtected));
    if (options.parts & listpart::kSacl)
      add(lister.CsvAcl(u"SACL", descriptor.sacl, descriptor.saclProtected));
    if (options.parts & listpart::kOwner) add(u"Owner:" + lister.Trustee(descriptor.owner));
    if (options.parts & listpart::kGroup) add(u"Group:" + lister.Trustee(descriptor.group));
  }
  return u"\"" + name + u"\"," + Decimal(typeNumber) + u",\"" + parts + u"\"";
}

}  // namespace qoz::acltool
