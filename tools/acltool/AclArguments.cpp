/*
 * Turns the ACL tool's command line into an AclRequest inside a ParseOutcome. SplitArguments
 * breaks a raw command-line string into arguments by the Windows quoting rules, after passing over
 * the program name. ParseArguments then hands them to a Parser. The Parser reads options from left
 * to right and stops at the first error, which sets the bad-command-line exit code. Composite
 * parameters written "key:value;key:value" are cut up by SplitList and Composite. An empty
 * argument list and a first -help or -? are answered with messages alone.
 */
#include "tools/acltool/AclArguments.h"

#include <map>
#include <optional>

#include "base/Text.h"
#include "tools/acltool/AclExitCodes.h"

namespace qoz::acltool {

namespace {

// Only a space or a tab separates arguments; any other whitespace stays inside an argument.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits at `separator`, after trimming the two ends of the text when it is a whole
// parameter or one of its entries (not a value: a blank after ":" or "," stays in the
// value, which is then invalid); a last empty element (a trailing separator) is dropped,
// other empty elements are kept.
std::vector<std::u16string> SplitList(std::u16string_view text, char16_t separator,
                                      bool trim = true) {
  // For example, ";a;;b;" gives "", "a", "", "b": the leading empty element stays and the trailing
  // one goes. Blank or empty text gives no elements.
  const std::u16string trimmed = trim ? Trim(text) : std::u16string(text);
  std::vector<std::u16string> parts;
  if (trimmed.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = trimmed.find(separator, start);
    if (end == std::u16string::npos) {
      // start equals the size only right after a trailing separator, so that last empty element is
      // never pushed.
      if (start < trimmed.size()) parts.push_back(trimmed.substr(start));
      break;
    }
    parts.push_back(trimmed.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::u16string Lower(std::u16string_view text) { return LowerCase(text); }

// The entries of a composite parameter ("key:value;key:value"), keys lower-cased, in order.
using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Reads options left to right into outcome_. Run hands outcome_ out by moving it, so a Parser
// serves one Run. args_ is a reference, so the caller's vector must outlive it, as it does inside
// ParseArguments.
class Parser {
 public:
  explicit Parser(const std::vector<std::u16string>& arguments) : args_(arguments) {}

  ParseOutcome Run() {
    if (args_.empty()) {
      outcome_.messages.push_back(u"No arguments given. Use -help for the syntax.");
      outcome_.exitCode = exitcode::kBadCommandLine;
      return std::move(outcome_);
    }
    const std::u16string first = Lower(args_[0]);
    // -help is known only as the first argument; later it falls through to "Unknown option".
    if (first == u"-help" || first == u"-?") {
      outcome_.messages.push_back(
          u"qozacl: sets, removes and lists access-control entries of files, registry keys "
          u"and services.");
      outcome_.messages.push_back(
          u"Syntax: qozacl -on <object> -ot <file|reg|srv> -actn <action> [options]");
      outcome_.exitCode = exitcode::kHelp;
      return std::move(outcome_);
    }
    // Option may advance index_ past a consumed parameter, so the loop's own increment then lands
    // on the next option. The first recorded error ends the loop.
    for (index_ = 0; index_ < args_.size() && outcome_.errors.empty(); ++index_) Option();
    if (!outcome_.errors.empty()) outcome_.exitCode = exitcode::kBadCommandLine;
    return std::move(outcome_);
  }

 private:
  const std::vector<std::u16string>& args_;
  std::size_t index_ = 0;
  ParseOutcome outcome_;
  // Bound to a member of outcome_, so it must stay declared after outcome_; every option handler
  // writes the request through it.
  AclRequest& request_ = outcome_.request;

  void Fail(std::u16string message) { outcome_.errors.push_back(std::move(message)); }

  // The parameter after the current option, or nullopt (with the error) when there is none.
  std::optional<std::u16string> Parameter(const std::u16string& option) {
    if (index_ + 1 >= args_.size()) {
      Fail(u"The option " + option + u" needs a parameter.");
      return std::nullopt;
    }
    const std::u16string& next = args_[index_ + 1];
    // An argument starting with '-' is taken as the next option, so a parameter can never begin
    // with '-'. An empty argument is still accepted as a parameter.
    if (!next.empty() && next[0] == u'-') {
      Fail(u"The option " + option + u" needs a parameter, but is followed by the option " + next +
           u".");
      return std::nullopt;
    }
    ++index_;
    // Only a warning: the quoted parameter is still returned and parsing goes on.
    if (next.find(u'"') != std::u16string::npos)
      outcome_.warnings.push_back(u"The parameter of " + option +
                                  u" contains a quote; was a quote escaped by a backslash "
                                  u"before it? " +
                                  next);
    return next;
  }

  // key:value entries, between `least` and `most` of them; nullopt after an error.
  std::optional<Entries> Composite(const std::u16string& option, const std::u16string& text,
                                   std::size_t least, std::size_t most) {
    Entries entries;
    for (const std::u16string& entry : SplitList(text, u';')) {
      const auto parts = SplitList(entry, u':');
      // The second check catches entries that SplitList would make look valid. For example, "n:x:"
      // splits to "n" and "x" once the trailing empty part is dropped, yet has two colons. "n:"
      // gives one part and fails, so a value cannot be empty.
      if (parts.size() != 2 || entry.find(u':') != entry.rfind(u':')) {
        Fail(u"The entry '" + entry + u"' of " + option + u" is not written key:value.");
        return std::nullopt;
      }
      // For example, "N:Bob;s:y" gives ("n", "Bob") and ("s", "y"): the key is lower-cased, the
      // value is kept as written.
      entries.emplace_back(Lower(parts[0]), parts[1]);
    }
    // An empty entry, as in "a:b;;c:d", has already failed above, so the count covers only
    // well-formed entries.
    if (entries.size() < least || entries.size() > most) {
      Fail(u"The option " + option + u" takes " + Number(least) + u" to " + Number(most) +
           u" entries, not " + Number(entries.size()) + u".");
      return std::nullopt;
    }
    return entries;
  }

  // Widens the ASCII digits one by one, which is enough for decimal digits.
  static std::u16string Number(std::size_t n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
  }

  void UnknownValue(const std::u16string& what, const std::u16string& value) {
    Fail(u"Unknown value '" + value + u"' for " + what + u".");
  }

  // Accepts only "y" or "n", in either case; anything else records an unknown-value error.
  std::optional<bool> YesNo(const std::u16string& what, const std::u16string& value) {
    const std::u16string v = Lower(value);
    if (v == u"y") return true;
    if (v == u"n") return false;
    UnknownValue(what, value);
    return std::nullopt;
  }

  // "dacl", "sacl", "dacl,sacl" or "sacl,dacl", exactly.
  bool AclChoice(const std::u16string& what, const std::u16string& value, bool& dacl, bool& sacl) {
    const std::u16string v = Lower(value);
    if (v == u"dacl") {
      dacl = true;
    } else if (v == u"sacl") {
      sacl = true;
    } else if (v == u"dacl,sacl" || v == u"sacl,dacl") {
      dacl = sacl = true;
    } else {
      UnknownValue(what, value);
      return false;
    }
    return true;
  }

  void Option() {
    const std::u16string& token = args_[index_];
    // The option is matched in lower case, while the token as typed is kept for the messages.
    const std::u16string option = Lower(token);
    if (option.empty() || option[0] != u'-') {
      Fail(u"Unexpected argument '" + token +
           u"': every argument must be an option "
           u"beginning with '-' or the parameter of one.");
      return;
    }
    if (option == u"-silent") {
      request_.silent = true;
    } else if (option == u"-ignoreerr") {
      request_.ignoreErrors = true;
    } else if (option == u"-raw") {
      request_.raw = true;
    } else if (option == u"-on") {
      ObjectName(token);
    } else if (option == u"-ot") {
      Type(token);
    } else if (option == u"-actn") {
      Action(token);
    } else if (option == u"-rec") {
      RecursionOption(token);
    } else if (option == u"-rst") {
      if (const auto value = Parameter(token))
        AclChoice(u"-rst", *value, request_.resetDacl, request_.resetSacl);
    } else if (option == u"-clr") {
      if (const auto value = Parameter(token))
        AclChoice(u"-clr", *value, request_.clearDacl, request_.clearSacl);
    } else if (option == u"-ace") {
      Ace(token);
    } else if (option == u"-trst") {
      Trustee(token);
    } else if (option == u"-dom") {
      Domain(token);
    } else if (option == u"-ownr") {
      // On a malformed value OwnerOrGroup records the error and returns nullopt, which is stored;
      // the loop in Run then stops anyway.
      if (const auto value = Parameter(token)) request_.owner = OwnerOrGroup(token, *value);
    } else if (option == u"-grp") {
      if (const auto value = Parameter(token)) request_.group = OwnerOrGroup(token, *value);
    } else if (option == u"-op") {
      ProtectionOption(token);
    } else if (option == u"-lst") {
      List(token);
    } else if (option == u"-log") {
      if (const auto value = Parameter(token)) request_.logFile = *value;
    } else if (option == u"-bckp") {
      if (const auto value = Parameter(token)) request_.backupFile = *value;
    } else if (option == u"-fltr") {
      // Each -fltr adds another filter; the other single-valued options overwrite earlier ones.
      if (const auto value = Parameter(token)) request_.filters.push_back(*value);
    } else if (option == u"-view") {
      View(token);
    } else {
      Fail(u"Unknown option " + token + u".");
    }
  }

  void ObjectName(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    // The empty-name check applies only once -ot has been read, so "-on" with an empty value
    // placed before -ot passes here.
    if (value->empty() && request_.type != ObjectType::kNone) {
      Fail(u"The object name of -on is empty.");
      return;
    }
    request_.objectName = *value;
  }

  void Type(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    // prn, shr and wmi are known types but get their own refusal, not the unknown-value error.
    static const std::map<std::u16string, ObjectType> kTypes = {
        {u"file", ObjectType::kFile},   {u"reg", ObjectType::kRegistry},
        {u"srv", ObjectType::kService}, {u"prn", ObjectType::kPrinter},
        {u"shr", ObjectType::kShare},   {u"wmi", ObjectType::kWmi}};
    const auto found = kTypes.find(Lower(*value));
    if (found == kTypes.end()) return UnknownValue(u"-ot", *value);
    if (found->second != ObjectType::kFile && found->second != ObjectType::kRegistry &&
        found->second != ObjectType::kService) {
      Fail(u"This tool handles files (file), registry keys (reg) and services (srv), not '" +
           *value + u"'.");
      return;
    }
    request_.type = found->second;
  }

  void Action(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    static const std::map<std::u16string, std::uint32_t> kActions = {
        {u"ace", action::kAce},
        {u"list", action::kList},
        {u"setowner", action::kSetOwner},
        {u"setgroup", action::kSetGroup},
        {u"clear", action::kClear},
        {u"setprot", action::kSetProtection},
        {u"rstchldrn", action::kResetChildren},
        {u"restore", action::kRestore},
        {u"trustee", action::kTrustee},
        {u"domain", action::kDomain}};
    const auto found = kActions.find(Lower(*value));
    if (found == kActions.end()) return UnknownValue(u"-actn", *value);
    // restore and domain are known actions that this tool refuses.
    if (found->second == action::kRestore || found->second == action::kDomain) {
      Fail(u"This tool does not carry out the action '" + *value + u"'.");
      return;
    }
    // Actions are bit flags joined with OR, so several -actn options combine and a repeated one
    // changes nothing.
    request_.actions |= found->second;
  }

  void RecursionOption(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    // Depends on order: -rec fails unless -on and -ot came earlier on the line. "yes" means the
    // same as "cont".
    if (!request_.objectName || request_.type == ObjectType::kNone) {
      Fail(u"-rec must come after -on and -ot.");
      return;
    }
    static const std::map<std::u16string, Recursion> kValues = {
        {u"no", Recursion::kNo},
        {u"cont", Recursion::kContainers},
        {u"yes", Recursion::kContainers},
        {u"obj", Recursion::kObjects},
        {u"cont_obj", Recursion::kContainersAndObjects}};
    const auto found = kValues.find(Lower(*value));
    if (found == kValues.end()) return UnknownValue(u"-rec", *value);
    request_.recursion = found->second;
  }

  void View(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    if (*value == u"64") {
      request_.registry32 = false;
    } else if (*value == u"32") {
      request_.registry32 = true;
    } else {
      UnknownValue(u"-view", *value);
    }
  }

  // Expects a value that is already lower-cased; the caller lowers it.
  static std::optional<AccessMode> SingleMode(const std::u16string& value) {
    static const std::map<std::u16string, AccessMode> kModes = {
        {u"set", AccessMode::kSet},
        {u"grant", AccessMode::kGrant},
        {u"deny", AccessMode::kDeny},
        {u"revoke", AccessMode::kRevoke},
        {u"aud_succ", AccessMode::kAuditSuccess},
        {u"aud_fail", AccessMode::kAuditFailure}};
    const auto found = kModes.find(value);
    if (found == kModes.end()) return std::nullopt;
    return found->second;
  }

  void Ace(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    const auto entries = Composite(u"-ace", *value, 2, 6);
    if (!entries) return;
    AceChange ace;
    // Keys may come in any order; a repeated key overwrites the earlier value, and an unknown key
    // stops the whole -ace.
    for (const auto& [key, text] : *entries) {
      if (key == u"n") {
        ace.trustee.name = text;
      } else if (key == u"s") {
        const auto sid = YesNo(u"s: of -ace", text);
        if (!sid) return;
        ace.trustee.isSid = *sid;
      } else if (key == u"p") {
        // The permission names are kept as written, neither lower-cased nor untrimmed blanks
        // removed.
        ace.permissions = SplitList(text, u',', false);
      } else if (key == u"i") {
        // so=0x1, sc=0x2, np=0x4 and io=0x8 are joined with OR; for example "SO,io" gives 0x9. An
        // empty i: value yields no flags and is reported as an unknown value.
        std::uint8_t flags = 0;
        for (const std::u16string& flag : SplitList(text, u',', false)) {
          const std::u16string f = Lower(flag);
          if (f == u"so") {
            flags |= 0x1;
          } else if (f == u"sc") {
            flags |= 0x2;
          } else if (f == u"np") {
            flags |= 0x4;
          } else if (f == u"io") {
            flags |= 0x8;
          } else {
            return UnknownValue(u"i: of -ace", flag);
          }
        }
        if (flags == 0) return UnknownValue(u"i: of -ace", text);
        ace.inheritance = flags;
      } else if (key == u"m") {
        const std::u16string v = Lower(text);
        // Both audit modes together are accepted only in these two spellings; any other list goes
        // to SingleMode and fails.
        if (v == u"aud_succ,aud_fail" || v == u"aud_fail,aud_succ") {
          ace.modes = {AccessMode::kAuditSuccess, AccessMode::kAuditFailure};
        } else if (const auto mode = SingleMode(v)) {
          ace.modes = {*mode};
        } else {
          return UnknownValue(u"m: of -ace", text);
        }
      } else if (key == u"w") {
        const std::u16string v = Lower(text);
        if (v == u"dacl") {
          ace.sacl = false;
        } else if (v == u"sacl") {
          ace.sacl = true;
        } else {
          return UnknownValue(u"w: of -ace", text);
        }
      } else {
        Fail(u"Unknown key '" + key + u"' in -ace.");
        return;
      }
    }
    if (ace.trustee.name.empty()) {
      Fail(u"The -ace " + *value + u" names no trustee (n:).");
      return;
    }
    // Runs after every entry has been read, so w: may come before or after m:. A SACL takes only
    // audit modes or revoke, and a DACL takes any mode that is not audit; for example
    // "m:deny;w:sacl" fails.
    for (const AccessMode mode : ace.modes) {
      const bool audit = mode == AccessMode::kAuditSuccess || mode == AccessMode::kAuditFailure;
      const bool allowed = ace.sacl ? (audit || mode == AccessMode::kRevoke) : !audit;
      if (!allowed) {
        Fail(u"The access mode of -ace " + *value + u" does not fit the " +
             (ace.sacl ? u"SACL" : u"DACL") + u".");
        return;
      }
    }
    request_.aces.push_back(std::move(ace));
  }

  void Trustee(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    const auto entries = Composite(u"-trst", *value, 3, 6);
    if (!entries) return;
    TrusteeChange change;
    TrusteeName second;
    bool hasSecond = false;
    for (const auto& [key, text] : *entries) {
      if (key == u"n1") {
        change.first.name = text;
      } else if (key == u"n2") {
        second.name = text;
        hasSecond = true;
      } else if (key == u"s1" || key == u"s2") {
        // s1 marks the first trustee and s2 the second; the name key for each may come before or
        // after it.
        const auto sid = YesNo(key + u": of -trst", text);
        if (!sid) return;
        (key == u"s1" ? change.first : second).isSid = *sid;
      } else if (key == u"ta") {
        const std::u16string v = Lower(text);
        if (v == u"remtrst") {
          change.action = trusteeaction::kRemove;
        } else if (v == u"repltrst") {
          change.action = trusteeaction::kReplace;
        } else if (v == u"cpytrst") {
          change.action = trusteeaction::kCopy;
        } else {
          return UnknownValue(u"ta: of -trst", text);
        }
      } else if (key == u"w") {
        // Each listed ACL is added; for example "dacl,sacl" sets both, and an unknown part fails
        // the whole option.
        for (const std::u16string& part : SplitList(text, u',', false)) {
          const std::u16string p = Lower(part);
          if (p == u"dacl") {
            change.dacl = true;
          } else if (p == u"sacl") {
            change.sacl = true;
          } else {
            return UnknownValue(u"w: of -trst", text);
          }
        }
      } else {
        Fail(u"Unknown key '" + key + u"' in -trst.");
        return;
      }
    }
    if (change.first.name.empty()) {
      Fail(u"The -trst " + *value + u" names no trustee (n1:).");
      return;
    }
    // An n2: with an empty value counts as no second trustee, and an s2: without n2: is dropped
    // with it.
    if (hasSecond && !second.name.empty()) change.second = second;
    // Only a remove works without a new trustee.
    if ((change.action == trusteeaction::kReplace || change.action == trusteeaction::kCopy) &&
        !change.second) {
      Fail(u"The -trst " + *value + u" replaces or copies the trustee but names no new one (n2:).");
      return;
    }
    request_.trustees.push_back(std::move(change));
  }

  void Domain(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    // Checks the shape first, 3 to 4 entries, so a malformed -dom reports its shape and a
    // well-formed one reports that it is not carried out.
    if (!Composite(u"-dom", *value, 3, 4)) return;
    Fail(u"This tool cannot find domain controllers: -dom is not carried out.");
  }

  std::optional<TrusteeName> OwnerOrGroup(const std::u16string& token,
                                          const std::u16string& value) {
    // Takes 1 to 2 entries, n: and optionally s:.
    const auto entries = Composite(token, value, 1, 2);
    if (!entries) return std::nullopt;
    TrusteeName trustee;
    for (const auto& [key, text] : *entries) {
      if (key == u"n") {
        trustee.name = text;
      } else if (key == u"s") {
        const auto sid = YesNo(u"s: of " + token, text);
        if (!sid) return std::nullopt;
        trustee.isSid = *sid;
      } else {
        Fail(u"Unknown key '" + key + u"' in " + token + u".");
        return std::nullopt;
      }
    }
    if (trustee.name.empty()) {
      Fail(u"The option " + token + u" names no trustee (n:).");
      return std::nullopt;
    }
    return trustee;
  }

  void ProtectionOption(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    const auto entries = Composite(u"-op", *value, 1, 2);
    if (!entries) return;
    static const std::map<std::u16string, Protection> kValues = {
        {u"nc", Protection::kNoChange},
        {u"np", Protection::kUnprotect},
        {u"p_c", Protection::kProtectCopy},
        {u"p_nc", Protection::kProtectNoCopy}};
    for (const auto& [key, text] : *entries) {
      if (key != u"dacl" && key != u"sacl") {
        Fail(u"Unknown key '" + key + u"' in -op.");
        return;
      }
      const auto found = kValues.find(Lower(text));
      // Each key sets its own ACL's protection; for example "dacl:P_C;sacl:nc" sets
      // copy-protection on the DACL and no change on the SACL.
      if (found == kValues.end()) return UnknownValue(key + u": of -op", text);
      (key == u"dacl" ? request_.daclProtection : request_.saclProtection) = found->second;
    }
  }

  void List(const std::u16string& token) {
    const auto value = Parameter(token);
    if (!value) return;
    // No upper limit on entries. An empty value gives zero entries, so the default ListOptions is
    // stored.
    const auto entries = Composite(u"-lst", *value, 0, static_cast<std::size_t>(-1));
    if (!entries) return;
    ListOptions list;
    for (const auto& [key, text] : *entries) {
      const std::u16string v = Lower(text);
      if (key == u"f") {
        if (v == u"sddl") {
          list.format = ListFormat::kSddl;
        } else if (v == u"csv" || v == u"own") {
          list.format = ListFormat::kCsv;
        } else if (v == u"tab") {
          Fail(u"This tool does not write the listing format 'tab'; use csv or sddl.");
          return;
        } else {
          return UnknownValue(u"f: of -lst", text);
        }
      } else if (key == u"w") {
        // w: replaces the default parts instead of adding to them; for example "w:D,o" gives the
        // DACL and the owner, because the value was lower-cased before the split.
        list.parts = 0;
        for (const std::u16string& part : SplitList(v, u',', false)) {
          if (part == u"d") {
            list.parts |= listpart::kDacl;
          } else if (part == u"s") {
            list.parts |= listpart::kSacl;
          } else if (part == u"o") {
            list.parts |= listpart::kOwner;
          } else if (part == u"g") {
            list.parts |= listpart::kGroup;
          } else {
            return UnknownValue(u"w: of -lst", text);
          }
        }
      } else if (key == u"i") {
        const auto inherited = YesNo(u"i: of -lst", text);
        if (!inherited) return;
        list.inherited = *inherited;
      } else if (key == u"s") {
        if (v == u"n") {
          list.display = TrusteeDisplay::kName;
        } else if (v == u"y") {
          list.display = TrusteeDisplay::kSid;
        } else if (v == u"b") {
          list.display = TrusteeDisplay::kBoth;
        } else {
          return UnknownValue(u"s: of -lst", text);
        }
      } else {
        Fail(u"Unknown key '" + key + u"' in -lst.");
        return;
      }
    }
    // The whole ListOptions is replaced, so a second -lst drops every setting of the first.
    request_.list = list;
  }
};

}  // namespace

// Follows the Windows runtime rules. 2n backslashes before a quote give n backslashes and toggle
// quoting; 2n+1 give n backslashes and a literal quote; other backslashes are literal. For
// example, a\\\"b (three backslashes) gives a\"b.
std::vector<std::u16string> SplitArguments(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  // The program name: up to the closing quote, or to the first blank; no escapes.
  if (i < line.size() && line[i] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    // With no closing quote the whole line is the program name and no arguments follow. After a
    // closing quote, any characters up to the next blank still belong to the name.
    i = close == std::u16string_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) ++i;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(u'"');
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument.push_back(u'"');  // "" inside quotes: a literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.append(backslashes, u'\\');
        // Stops at a blank outside quotes or at the end, leaving the outer loop to close the
        // argument.
        if (i < line.size() && (quoted || !IsBlank(line[i]))) argument.push_back(line[i++]);
      }
    }
    // A bare "" still produces an argument, an empty one.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// The Parser lives only for this call, so the reference it keeps to arguments stays valid.
ParseOutcome ParseArguments(const std::vector<std::u16string>& arguments) {
  return Parser(arguments).Run();
}

}  // namespace qoz::acltool
