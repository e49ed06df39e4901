/*
 * Carries out one command line of the ACL tool. RunAclTool parses the arguments and prints the
 * parser's messages. When parsing succeeds it hands the request to a ToolRunner, and the runner's
 * output follows the parser's. The runner checks that there is something to do, enables
 * privileges, resolves trustees and permission names once, and turns -on into the name and type
 * the security calls take. It then runs the write, reset and list passes in that order, each
 * walking the objects, skipping filtered names, reading each descriptor and then editing and
 * writing it or formatting it. Every message goes to the console streams and to a log written at
 * the end.
 */
#include "tools/acltool/AclTool.h"

#include <map>
#include <optional>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "tools/acltool/AclArguments.h"
#include "tools/acltool/AclEdit.h"
#include "tools/acltool/AclExitCodes.h"
#include "tools/acltool/AclListing.h"
#include "tools/acltool/AclObjects.h"
#include "tools/acltool/AclPermissions.h"

namespace qoz::acltool {

namespace {

// Widens each ASCII decimal digit to UTF-16: 1307 gives u"1307".
std::u16string Number(std::uint32_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// An -ace with its trustee and mask resolved.
struct ResolvedAce {
  // Points into request_.aces, so that vector must stay unchanged while the runner is in use.
  const AceChange* asked = nullptr;
  std::u16string sid;
  std::uint32_t mask = 0;
  std::uint8_t flags = 0;
};

// A -trst with its trustees resolved to SIDs; `second` stays empty when no second trustee is
// given.
struct ResolvedTrustee {
  const TrusteeChange* asked = nullptr;
  std::u16string first;
  std::u16string second;
};

// Runs one parsed request. Run moves its result out, so it serves one call only.
class ToolRunner {
 public:
  ToolRunner(AclToolPort& port, const AclRequest& request) : port_(port), request_(request) {}

  // The closing message goes out before WriteLog, so the log ends with the outcome line too.
  ToolRun Run() {
    run_.exitCode = Execute();
    if (run_.exitCode == exitcode::kSuccess)
      Info(u"The tool finished successfully.");
    else
      Error(u"The tool failed with exit code " + Number(static_cast<std::uint32_t>(run_.exitCode)) +
            u".");
    WriteLog();
    return std::move(run_);
  }

 private:
  AclToolPort& port_;
  const AclRequest& request_;
  ToolRun run_;
  std::u16string log_;
  // Set by Normalise: a registry path in the named-security form, or a file path in the long form.
  std::u16string objectName_;  // as the security calls take it
  // The security object type passed with objectName_ to every read and write; set by Normalise.
  int securityType_ = 0;
  std::vector<ResolvedAce> aces_;
  std::vector<ResolvedTrustee> trustees_;
  std::u16string owner_;
  std::u16string group_;

  // -silent keeps information and warnings off the console; errors always go to standard
  // error, so that a caller's log shows why a line failed. The log gets everything.
  void Line(std::u16string& stream, const std::u16string& text, bool always) {
    // The console gets \n line ends and the log \r\n.
    if (always || !request_.silent) stream += text + u"\n";
    log_ += text + u"\r\n";
  }
  void Info(const std::u16string& text) { Line(run_.out, u"INFORMATION: " + text, false); }
  void Warn(const std::u16string& text) { Line(run_.out, u"WARNING: " + text, false); }
  void Error(const std::u16string& text) { Line(run_.err, u"ERROR: " + text, true); }
  int Fail(int code, const std::u16string& text) {
    Error(text);
    return code;
  }
  static std::u16string Because(std::uint32_t error) {
    return u" (Windows error " + Number(error) + u")";
  }

  // Whether any step of the write pass touches the DACL: a clear, a protection change, an -ace
  // without w:sacl, or a -trst on the DACL with an action. It reads aces_ and trustees_, so it is
  // only meaningful after Prepare.
  bool NeedsDacl() const {
    bool needed = request_.clearDacl && (request_.actions & action::kClear);
    needed |= (request_.actions & action::kSetProtection) &&
              request_.daclProtection != Protection::kNoChange;
    if (request_.actions & action::kAce)
      for (const ResolvedAce& ace : aces_) needed |= !ace.asked->sacl;
    if (request_.actions & action::kTrustee)
      for (const ResolvedTrustee& t : trustees_) needed |= t.asked->dacl && t.asked->action != 0;
    return needed;
  }
  bool NeedsSacl() const {
    bool needed = request_.clearSacl && (request_.actions & action::kClear);
    needed |= (request_.actions & action::kSetProtection) &&
              request_.saclProtection != Protection::kNoChange;
    if (request_.actions & action::kAce)
      for (const ResolvedAce& ace : aces_) needed |= ace.asked->sacl;
    if (request_.actions & action::kTrustee)
      for (const ResolvedTrustee& t : trustees_) needed |= t.asked->sacl && t.asked->action != 0;
    return needed;
  }
  bool SetsOwner() const { return (request_.actions & action::kSetOwner) && request_.owner; }
  bool SetsGroup() const { return (request_.actions & action::kSetGroup) && request_.group; }

  // 0, or the exit code 6 after the message.
  int Resolve(const TrusteeName& trustee, std::u16string& sid) {
    // A SID string is converted and a name is looked up as an account; in both cases only the
    // resulting SID is kept.
    if (trustee.isSid) {
      auto converted = port_.security.ConvertStringSidToSidW(trustee.name);
      if (converted.ok()) {
        sid = converted.value;
        return 0;
      }
      return Fail(exitcode::kTrusteeUnknown,
                  u"'" + trustee.name + u"' is not a valid SID" + Because(converted.error) + u".");
    }
    auto account = port_.security.LookupAccountNameW(trustee.name);
    if (account.ok()) {
      sid = account.value.sid;
      return 0;
    }
    return Fail(exitcode::kTrusteeUnknown,
                u"No account is named '" + trustee.name + u"'" + Because(account.error) + u".");
  }

  // Trustees of -ace, -trst, -ownr and -grp are resolved in that order before any permission name
  // is checked, so with both kinds of error the trustee code 6 wins. The first failure stops
  // Prepare.
  int Prepare() {
    for (const AceChange& change : request_.aces) {
      ResolvedAce ace;
      ace.asked = &change;
      if (const int code = Resolve(change.trustee, ace.sid)) return code;
      aces_.push_back(ace);
    }
    for (const TrusteeChange& change : request_.trustees) {
      ResolvedTrustee trustee;
      trustee.asked = &change;
      if (const int code = Resolve(change.first, trustee.first)) return code;
      if (change.second)
        if (const int code = Resolve(*change.second, trustee.second)) return code;
      trustees_.push_back(trustee);
    }
    if (request_.owner)
      if (const int code = Resolve(*request_.owner, owner_)) return code;
    if (request_.group)
      if (const int code = Resolve(*request_.group, group_)) return code;
    for (ResolvedAce& ace : aces_) {
      const auto mask = PermissionMask(request_.type, ace.asked->permissions);
      if (!mask) {
        std::u16string names;
        for (const auto& name : ace.asked->permissions)
          names += (names.empty() ? u"" : u",") + name;
        return Fail(BadPermissionExitCode(request_.type),
                    u"Unknown permission in '" + names + u"' for this object type.");
      }
      ace.mask = *mask;
      // An i: given wins; without it the type's default applies, so a file -ace with p:read gets
      // 0x3.
      ace.flags = ace.asked->inheritance != 0
                      ? ace.asked->inheritance
                      : DefaultInheritance(request_.type, ace.asked->permissions);
    }
    return 0;
  }

  int Execute() {
    if (!request_.objectName || request_.type == ObjectType::kNone)
      return Fail(exitcode::kObjectNotSet,
                  u"The object's name (-on) and type (-ot) must both be set.");
    // An action bit alone is not enough: an ace action without any -ace, or setprot with both
    // protections unchanged, writes nothing.
    const bool writes =
        (request_.actions & action::kAce && !request_.aces.empty()) ||
        (request_.actions & action::kTrustee && !request_.trustees.empty()) || SetsOwner() ||
        SetsGroup() ||
        (request_.actions & action::kClear && (request_.clearDacl || request_.clearSacl)) ||
        (request_.actions & action::kSetProtection &&
         (request_.daclProtection != Protection::kNoChange ||
          request_.saclProtection != Protection::kNoChange));
    const bool resets = (request_.actions & action::kResetChildren) != 0;
    const bool lists = (request_.actions & action::kList) != 0;
    if (!writes && !resets && !lists)
      return Fail(exitcode::kNothingToDo, u"There is nothing to do.");

    // These privileges are asked for on every run; a failure only warns and the run goes on.
    for (const char* privilege :
         {"SeBackupPrivilege", "SeRestorePrivilege", "SeTakeOwnershipPrivilege"}) {
      if (!port_.security.EnableTokenPrivilege(privilege).ok())
        Warn(u"The privilege " + FromUtf8(privilege) + u" could not be enabled.");
    }
    if (const int code = Prepare()) return code;
    if (const int code = Normalise()) return code;
    // SeSecurityPrivilege is needed only when some pass reads or writes a SACL, and a failure to
    // enable it ends the run with an exit code.
    const bool sacl = (writes && NeedsSacl()) || (resets && request_.resetSacl) ||
                      (lists && (request_.list.parts & listpart::kSacl));
    if (sacl && !port_.security.EnableTokenPrivilege("SeSecurityPrivilege").ok())
      return Fail(exitcode::kPrivilege,
                  u"The SACL needs SeSecurityPrivilege, which could not be enabled.");

    // The passes run in a fixed order, writes, then resets, then the listing, so a listing in the
    // same run reads the objects after they were written. The first failing pass ends the run.
    if (writes)
      if (const int code = WritePass()) return code;
    if (resets)
      if (const int code = ResetPass()) return code;
    if (lists)
      if (const int code = ListPass()) return code;
    return exitcode::kSuccess;
  }

  // Example: -on hklm\Software with -view 32 gives "MACHINE\Software" and the 32-bit registry
  // type.
  int Normalise() {
    const std::u16string& name = *request_.objectName;
    switch (request_.type) {
      case ObjectType::kRegistry: {
        const RegistryPath path = ParseRegistryPath(name);
        if (path.exitCode != 0)
          return Fail(path.exitCode,
                      u"'" + name + u"' is not a registry path this tool can reach.");
        objectName_ = path.securityName;
        securityType_ = request_.registry32 ? port::kSeRegistryWow64_32Key : port::kSeRegistryKey;
        return 0;
      }
      case ObjectType::kFile:
        // A bare drive is still processed, as the volume, when no recursion is asked; with
        // recursion it fails.
        if (IsBareDrive(name)) {
          Warn(u"'" + name + u"' is the volume, not its root folder (write '" + name + u"\\').");
          if (request_.recursion != Recursion::kNo)
            return Fail(exitcode::kRecursionImpossible, u"A volume has nothing to recurse into.");
        }
        objectName_ = LongFilePath(name);
        securityType_ = port::kSeFileObject;
        return 0;
      // Services and every other type keep the name as given and get the service security type.
      default:
        objectName_ = name;
        securityType_ = port::kSeService;
        return 0;
    }
  }

  // An object whose upper-cased name contains any upper-cased -fltr text is skipped: the filter
  // "temp" skips "C:\Temp\a.txt". With no filters nothing is skipped.
  bool Filtered(const std::u16string& name) const {
    for (const std::u16string& filter : request_.filters)
      if (Contains(UpperCase(name), UpperCase(filter))) return true;
    return false;
  }

  // A failure on one object: its code, or 0 when -ignoreerr lets the run go on.
  int ObjectFailure(int code, const std::u16string& text) {
    // The error is still printed and logged, but 0 is returned and the pass goes on.
    if (request_.ignoreErrors) {
      Error(text + u" The error is ignored.");
      return 0;
    }
    return Fail(code, text);
  }

  int Walk(bool childrenOnly, std::vector<AclObject>& objects) {
    // The objects found before a failure are kept, so with -ignoreerr the pass still processes
    // them.
    ObjectWalk walk = WalkObjects(port_, request_, objectName_, childrenOnly);
    objects = std::move(walk.objects);
    if (walk.exitCode == 0) return 0;
    return ObjectFailure(walk.exitCode, u"The objects below '" + objectName_ +
                                            u"' could not be listed" + Because(walk.error) + u".");
  }

  // One AccessEntry for each access mode of each -ace on the ACL asked for; "aud_succ,aud_fail"
  // yields two entries with the same SID, mask and flags.
  std::vector<AccessEntry> Entries(bool sacl) const {
    std::vector<AccessEntry> entries;
    for (const ResolvedAce& ace : aces_) {
      if (ace.asked->sacl != sacl) continue;
      for (const AccessMode mode : ace.asked->modes) {
        AccessEntry entry{ace.sid, mode, ace.mask, ace.flags};
        const bool audit = mode == AccessMode::kAuditSuccess || mode == AccessMode::kAuditFailure;
        // On files, grant, set and revoke entries with a nonzero mask get SYNCHRONIZE added; deny
        // and audit entries keep the mask as computed.
        if (request_.type == ObjectType::kFile && entry.mask != 0 && mode != AccessMode::kDeny &&
            !audit)
          entry.mask |= port::kSynchronize;
        entries.push_back(entry);
      }
    }
    return entries;
  }

  // The steps run in a fixed order. For protect-without-copy, inherited entries are removed first;
  // then come clearing, trustee actions and the merge of new entries, and inherited entries are
  // made explicit last. Because clearing runs before the merge, entries added in the same run are
  // never cleared.
  void EditAcl(std::vector<port::Ace>& acl, bool sacl, Protection protection) {
    if (protection == Protection::kProtectNoCopy) RemoveInherited(acl);
    if ((request_.actions & action::kClear) && (sacl ? request_.clearSacl : request_.clearDacl))
      ClearExplicit(acl);
    if (request_.actions & action::kTrustee) {
      for (const ResolvedTrustee& trustee : trustees_)
        if (sacl ? trustee.asked->sacl : trustee.asked->dacl)
          ApplyTrusteeAction(acl, trustee.asked->action, trustee.first, trustee.second);
    }
    if (request_.actions & action::kAce) acl = MergeEntries(acl, Entries(sacl));
    if (protection == Protection::kProtectCopy) MakeInheritedExplicit(acl);
  }

  // kUnprotect gives false, kNoChange keeps the current state, and both protect modes give true.
  static bool Protect(Protection protection, bool current) {
    if (protection == Protection::kUnprotect) return false;
    if (protection == Protection::kNoChange) return current;
    return true;
  }

  int WriteObject(const AclObject& object) {
    const bool dacl = NeedsDacl();
    const bool sacl = NeedsSacl();
    const Protection daclProtection = (request_.actions & action::kSetProtection)
                                          ? request_.daclProtection
                                          : Protection::kNoChange;
    const Protection saclProtection = (request_.actions & action::kSetProtection)
                                          ? request_.saclProtection
                                          : Protection::kNoChange;
    // Only the parts some step changes are read and written back, so the other parts of the
    // descriptor are not written.
    std::uint32_t parts = 0;
    if (dacl) parts |= port::kDaclSecurityInformation;
    if (sacl) parts |= port::kSaclSecurityInformation;
    if (SetsOwner()) parts |= port::kOwnerSecurityInformation;
    if (SetsGroup()) parts |= port::kGroupSecurityInformation;
    Info(u"Processing the security of '" + object.name + u"'.");
    auto read = port_.security.GetNamedSecurityInfoW(
        object.name, securityType_,
        parts & (port::kDaclSecurityInformation | port::kSaclSecurityInformation |
                 port::kOwnerSecurityInformation | port::kGroupSecurityInformation));
    if (!read.ok())
      return ObjectFailure(
          exitcode::kReadFailed,
          u"The security of '" + object.name + u"' could not be read" + Because(read.error) + u".");
    port::SecurityDescriptor descriptor = read.value;
    std::uint32_t write = 0;
    if (dacl) {
      // An object without a DACL is edited as an empty list and then written with the edited list.
      std::vector<port::Ace> acl = descriptor.dacl.value_or(std::vector<port::Ace>{});
      EditAcl(acl, false, daclProtection);
      descriptor.dacl = acl;
      descriptor.daclProtected = Protect(daclProtection, descriptor.daclProtected);
      // The protection flag is always written along with the DACL, taken from the state after the
      // change, so an unchanged protection is written back as it was read.
      write |= port::kDaclSecurityInformation |
               (descriptor.daclProtected ? port::kProtectedDaclSecurityInformation
                                         : port::kUnprotectedDaclSecurityInformation);
    }
    if (sacl) {
      EditAcl(descriptor.sacl, true, saclProtection);
      descriptor.saclProtected = Protect(saclProtection, descriptor.saclProtected);
      write |= port::kSaclSecurityInformation |
               (descriptor.saclProtected ? port::kProtectedSaclSecurityInformation
                                         : port::kUnprotectedSaclSecurityInformation);
    }
    if (SetsOwner()) {
      descriptor.owner = owner_;
      write |= port::kOwnerSecurityInformation;
    }
    if (SetsGroup()) {
      descriptor.group = group_;
      write |= port::kGroupSecurityInformation;
    }
    const Status written =
        port_.security.SetNamedSecurityInfoW(object.name, securityType_, write, descriptor);
    if (!written.ok())
      return ObjectFailure(exitcode::kWriteFailed, u"The security of '" + object.name +
                                                       u"' could not be written" +
                                                       Because(written.error) + u".");
    return 0;
  }

  // Walks from the start itself; the first object failure ends the pass unless -ignoreerr turns it
  // into 0.
  int WritePass() {
    std::vector<AclObject> objects;
    if (const int code = Walk(false, objects)) return code;
    for (const AclObject& object : objects) {
      if (Filtered(object.name)) continue;
      if (const int code = WriteObject(object)) return code;
    }
    return 0;
  }

  // Resets only what lies below the start: each child loses its explicit entries and is
  // unprotected, for the DACL, the SACL or both as -rst named.
  int ResetPass() {
    if (!request_.resetDacl && !request_.resetSacl) {
      Warn(u"rstchldrn without -rst resets nothing.");
      return 0;
    }
    std::vector<AclObject> objects;
    // The children are walked, folders and files alike, whatever -rec says.
    if (const int code = Walk(true, objects)) return code;
    for (const AclObject& object : objects) {
      if (Filtered(object.name)) continue;
      std::uint32_t parts = 0;
      if (request_.resetDacl) parts |= port::kDaclSecurityInformation;
      if (request_.resetSacl) parts |= port::kSaclSecurityInformation;
      Info(u"Resetting the security of '" + object.name + u"'.");
      auto read = port_.security.GetNamedSecurityInfoW(object.name, securityType_, parts);
      if (!read.ok()) {
        if (const int code = ObjectFailure(
                exitcode::kReadFailed, u"The security of '" + object.name + u"' could not be read" +
                                           Because(read.error) + u"."))
          return code;
        continue;
      }
      port::SecurityDescriptor descriptor = read.value;
      std::uint32_t write = 0;
      if (request_.resetDacl) {
        std::vector<port::Ace> acl = descriptor.dacl.value_or(std::vector<port::Ace>{});
        ClearExplicit(acl);
        descriptor.dacl = acl;
        descriptor.daclProtected = false;
        write |= port::kDaclSecurityInformation | port::kUnprotectedDaclSecurityInformation;
      }
      if (request_.resetSacl) {
        ClearExplicit(descriptor.sacl);
        descriptor.saclProtected = false;
        write |= port::kSaclSecurityInformation | port::kUnprotectedSaclSecurityInformation;
      }
      const Status written =
          port_.security.SetNamedSecurityInfoW(object.name, securityType_, write, descriptor);
      if (!written.ok())
        if (const int code =
                ObjectFailure(exitcode::kWriteFailed, u"The security of '" + object.name +
                                                          u"' could not be written" +
                                                          Because(written.error) + u"."))
          return code;
    }
    return 0;
  }

  // Lines go to the console unless -silent is given, and all of them, with \r\n ends, go to the
  // -bckp file, which is replaced rather than appended to. An object whose security cannot be read
  // gives no line.
  int ListPass() {
    std::vector<AclObject> objects;
    if (const int code = Walk(false, objects)) return code;
    std::u16string listing;
    for (const AclObject& object : objects) {
      if (Filtered(object.name)) continue;
      std::uint32_t parts = 0;
      if (request_.list.parts & listpart::kDacl) parts |= port::kDaclSecurityInformation;
      if (request_.list.parts & listpart::kSacl) parts |= port::kSaclSecurityInformation;
      if (request_.list.parts & listpart::kOwner) parts |= port::kOwnerSecurityInformation;
      if (request_.list.parts & listpart::kGroup) parts |= port::kGroupSecurityInformation;
      auto read = port_.security.GetNamedSecurityInfoW(object.name, securityType_, parts);
      if (!read.ok()) {
        if (const int code = ObjectFailure(
                exitcode::kReadFailed, u"The security of '" + object.name + u"' could not be read" +
                                           Because(read.error) + u"."))
          return code;
        continue;
      }
      const std::u16string line =
          ListingLine(object.name, static_cast<int>(request_.type), read.value, request_.list,
                      [this](const std::u16string& sid) { return AccountName(sid); });
      if (!request_.silent) run_.out += line + u"\n";
      listing += line + u"\r\n";
    }
    if (request_.backupFile) return WriteTextFile(*request_.backupFile, listing, false);
    return 0;
  }

  // Returns the SID string itself when the lookup fails; otherwise domain\name, or the name alone
  // when the domain is empty.
  std::u16string AccountName(const std::u16string& sid) {
    auto account = port_.security.LookupAccountSidW(sid);
    if (!account.ok()) return sid;
    if (account.value.domain.empty()) return account.value.name;
    return account.value.domain + u"\\" + account.value.name;
  }

  // Writes UTF-16LE text: a new file (or one replaced) starts with the byte-order mark;
  // `append` adds to the end of an existing file. 0, or exit code 34/36.
  int WriteTextFile(const std::u16string& path, const std::u16string& text, bool append) {
    auto file = port_.files.CreateFileW(path, port::kGenericWrite, port::kFileShareRead,
                                        append ? port::kOpenAlways : port::kCreateAlways,
                                        port::kFileAttributeNormal);
    if (!file.ok()) {
      Error(u"The file '" + path + u"' could not be opened" + Because(file.error) + u".");
      return exitcode::kBackupFileOpen;
    }
    auto end = port_.files.SetFilePointerEx(file.value, 0, port::kFileEnd);
    std::vector<std::uint8_t> bytes;
    // The byte-order mark goes only into an empty file, or into one whose end could not be found.
    if (!end.ok() || end.value == 0) bytes = {0xFF, 0xFE};
    for (const char16_t c : text) {
      // Low byte first: u'A' (0x0041) becomes 0x41, 0x00.
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    auto written =
        port_.files.WriteFile(file.value, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    (void)port_.system.CloseHandle(file.value);
    // A short write counts as a failure, as does a failed call; the handle has already been closed
    // either way.
    if (!written.ok() || written.value != bytes.size()) {
      Error(u"The file '" + path + u"' could not be written.");
      return exitcode::kBackupFileWrite;
    }
    return 0;
  }

  // The log gets every message of the run; a log that cannot be written changes nothing
  // else.
  void WriteLog() {
    if (!request_.logFile) return;
    const std::u16string text = log_;
    // The log is appended to, so one file can gather several runs. A failure is added to run_.err
    // directly, so the exit code is not changed.
    if (WriteTextFile(*request_.logFile, text, true) != 0)
      run_.err += u"ERROR: The log file could not be written.\n";
  }
};

// Parser messages go to standard error only for a bad command line. Warnings are held back under
// -silent only when parsing succeeded, and errors always go to standard error.
void PrintParse(const ParseOutcome& parse, ToolRun& run) {
  for (const auto& message : parse.messages)
    (parse.exitCode == exitcode::kBadCommandLine ? run.err : run.out) += message + u"\n";
  if (!parse.request.silent || parse.exitCode != 0)
    for (const auto& warning : parse.warnings) run.out += u"WARNING: " + warning + u"\n";
  for (const auto& error : parse.errors) run.err += u"ERROR: " + error + u"\n";
}

}  // namespace

ToolRun RunAclTool(AclToolPort& port, const std::vector<std::u16string>& arguments) {
  const ParseOutcome parse = ParseArguments(arguments);
  ToolRun run;
  PrintParse(parse, run);
  // Any parse failure stops here, before any privilege is asked for or any object is touched; only
  // exit code 3 adds the "Nothing was changed" line.
  if (parse.exitCode != 0) {
    if (parse.exitCode == exitcode::kBadCommandLine)
      run.err += u"ERROR: Nothing was changed: the command line is not valid (exit code 3).\n";
    run.exitCode = parse.exitCode;
    return run;
  }
  ToolRun result = ToolRunner(port, parse.request).Run();
  // The parser's output comes first, ahead of everything the run printed.
  result.out = run.out + result.out;
  result.err = run.err + result.err;
  return result;
}

ToolRun RunAclToolCommandLine(AclToolPort& port, const std::u16string& commandLine) {
  return RunAclTool(port, SplitArguments(commandLine));
}

}  // namespace qoz::acltool
