// The ACL tool's command line: the C runtime's splitting, every option and value the tool
// accepts, and the lines it must refuse (exit code 3) before it touches anything.
#include <gtest/gtest.h>

#include <functional>

#include "base/Text.h"
#include "tools/acltool/AclArguments.h"

namespace qoz::acltool {
namespace {

// Converts text for gtest messages, which print UTF-8 strings.
std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

TEST(AclSplitArguments, FollowsTheCRuntimeRules) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  };
  // Each case pairs a full command line with the arguments expected after the program name is
  // dropped.
  const Case cases[] = {
      {u"tool.exe a b", {u"a", u"b"}},
      {u"\"C:\\Program Files\\tool.exe\" -on \"C:\\A B\"", {u"-on", u"C:\\A B"}},
      // The program name takes no escapes; a backslash before its quote stays.
      {u"\"C:\\T\\\" x", {u"x"}},
      // A backslash before the closing quote escapes it: the rest runs on.
      {u"t \"C:\\Dir\\\" -ot file", {u"C:\\Dir\" -ot file"}},
      {u"t a\\\\\\\"b", {u"a\\\"b"}},
      {u"t \"a\\\\\" b", {u"a\\", u"b"}},
      {u"t a\\\\b c\\", {u"a\\\\b", u"c\\"}},
      {u"t \"a\"\"b\"", {u"a\"b"}},
      {u"t \"\" x", {u"", u"x"}},
      {u"t \t a\t\tb  ", {u"a", u"b"}},
      {u"t", {}},
      {u"t \"unclosed quote", {u"unclosed quote"}},
  };
  // The line is printed on failure so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.line), c.arguments) << Utf8(c.line);
}

// The program name is added first because the splitting drops the first token, as with a real
// command line.
ParseOutcome Parse(const std::u16string& arguments) {
  return ParseArguments(SplitArguments(u"qozacl.exe " + arguments));
}

// Lines the tool accepts, each with what it must have understood.
TEST(AclParseArguments, AcceptsEveryOptionAndValue) {
  // check receives the parsed request and asserts what that line should have set.
  struct Case {
    std::u16string line;
    std::function<void(const AclRequest&)> check;
  };
  const Case cases[] = {
      {u"-on \"C:\\Data\" -ot file -actn ace -ace \"n:S-1-5-32-545;s:y;p:change\" -silent",
       [](const AclRequest& r) {
         // The object name is optional in the request and is dereferenced here because this line
         // sets it.
         EXPECT_EQ(*r.objectName, u"C:\\Data");
         EXPECT_EQ(r.type, ObjectType::kFile);
         EXPECT_EQ(r.actions, action::kAce);
         ASSERT_EQ(r.aces.size(), 1u);
         EXPECT_EQ(r.aces[0].trustee.name, u"S-1-5-32-545");
         EXPECT_TRUE(r.aces[0].trustee.isSid);
         EXPECT_EQ(r.aces[0].permissions, std::vector<std::u16string>{u"change"});
         // No "i:" key leaves inheritance at 0, and no "m:" key leaves the mode at set.
         EXPECT_EQ(r.aces[0].inheritance, 0);
         EXPECT_EQ(r.aces[0].modes, std::vector<AccessMode>{AccessMode::kSet});
         EXPECT_FALSE(r.aces[0].sacl);
         EXPECT_TRUE(r.silent);
         EXPECT_FALSE(r.ignoreErrors);
       }},
      // Options, keys and keywords in any case; keys in any order; a trailing ";" and ",".
      {u"-ON HKLM\\X -OT REG -ACTN ACE -ACE \"W:DACL;M:GRANT;P:READ,NOTIFY,;N:Users;\"",
       [](const AclRequest& r) {
         // "REG" in capitals is accepted as the registry type, just like "reg".
         EXPECT_EQ(r.type, ObjectType::kRegistry);
         EXPECT_EQ(r.aces[0].modes, std::vector<AccessMode>{AccessMode::kGrant});
         // The trailing comma after NOTIFY adds no empty permission.
         EXPECT_EQ(r.aces[0].permissions, (std::vector<std::u16string>{u"READ", u"NOTIFY"}));
         EXPECT_FALSE(r.aces[0].trustee.isSid);
       }},
      {u"-on Svc -ot srv -actn ace -ace \"n:a;i:so,sc,np,io;m:deny\" -ace \"n:b;i:sc,io;m:revoke\" "
       u"-ace \"n:c;m:aud_succ,aud_fail;w:sacl\" -ace \"n:d;m:AUD_FAIL,AUD_SUCC;w:sacl\" "
       u"-ace \"n:e;m:revoke;w:sacl\" -ace \"n:f;m:aud_succ;w:sacl\"",
       [](const AclRequest& r) {
         EXPECT_EQ(r.type, ObjectType::kService);
         ASSERT_EQ(r.aces.size(), 6u);
         // The four inheritance flags together make 0xF; "sc,io" alone makes 0xA.
         EXPECT_EQ(r.aces[0].inheritance, 0xF);
         EXPECT_EQ(r.aces[0].modes, std::vector<AccessMode>{AccessMode::kDeny});
         EXPECT_EQ(r.aces[1].inheritance, 0xA);
         EXPECT_EQ(r.aces[1].modes, std::vector<AccessMode>{AccessMode::kRevoke});
         const std::vector<AccessMode> both{AccessMode::kAuditSuccess, AccessMode::kAuditFailure};
         // Both audit modes in either order give the same list, success first.
         EXPECT_EQ(r.aces[2].modes, both);
         EXPECT_TRUE(r.aces[2].sacl);
         EXPECT_EQ(r.aces[3].modes, both);
         // Revoke is accepted on the SACL, while set on the SACL is refused in the malformed
         // cases.
         EXPECT_EQ(r.aces[4].modes, std::vector<AccessMode>{AccessMode::kRevoke});
         EXPECT_EQ(r.aces[5].modes, std::vector<AccessMode>{AccessMode::kAuditSuccess});
       }},
      // A space after ":" stays in the value (the permission is then unknown at run time).
      {u"-on x -ot file -actn ace -ace \" n:Users; p: read\"",
       [](const AclRequest& r) {
         EXPECT_EQ(r.aces[0].trustee.name, u"Users");
         // The leading space before "read" is kept; the trustee " n:Users" only lost the space
         // before its key.
         EXPECT_EQ(r.aces[0].permissions, std::vector<std::u16string>{u" read"});
       }},
      {u"-on x -ot file -actn ace -ace \"n:X;m:revoke\"",
       [](const AclRequest& r) { EXPECT_TRUE(r.aces[0].permissions.empty()); }},
      {u"-ot file -on x -rec cont_obj",
       [](const AclRequest& r) { EXPECT_EQ(r.recursion, Recursion::kContainersAndObjects); }},
      {u"-on x -ot file -rec yes",
       [](const AclRequest& r) { EXPECT_EQ(r.recursion, Recursion::kContainers); }},
      {u"-on x -ot file -rec cont",
       [](const AclRequest& r) { EXPECT_EQ(r.recursion, Recursion::kContainers); }},
      {u"-on x -ot file -rec obj",
       [](const AclRequest& r) { EXPECT_EQ(r.recursion, Recursion::kObjects); }},
      {u"-on x -ot file -rec obj -rec no",
       [](const AclRequest& r) { EXPECT_EQ(r.recursion, Recursion::kNo); }},
      {u"-on x -ot reg -actn trustee -trst \"n1:S-1-5-32-545;s1:y;ta:remtrst;w:dacl,sacl\" "
       u"-trst \"n1:a;n2:b;s2:y;ta:repltrst;w:dacl\" -trst \"n1:c;n2:d;ta:cpytrst;w:sacl\"",
       [](const AclRequest& r) {
         ASSERT_EQ(r.trustees.size(), 3u);
         EXPECT_EQ(r.trustees[0].action, trusteeaction::kRemove);
         EXPECT_TRUE(r.trustees[0].first.isSid);
         EXPECT_TRUE(r.trustees[0].dacl && r.trustees[0].sacl);
         EXPECT_EQ(r.trustees[1].action, trusteeaction::kReplace);
         EXPECT_EQ(r.trustees[1].second->name, u"b");
         EXPECT_TRUE(r.trustees[1].second->isSid);
         EXPECT_EQ(r.trustees[2].action, trusteeaction::kCopy);
         EXPECT_TRUE(r.trustees[2].sacl && !r.trustees[2].dacl);
       }},
      {u"-on x -ot file -actn setowner -actn setgroup -ownr \"n:S-1-5-32-544;s:y\" -grp n:Users",
       [](const AclRequest& r) {
         EXPECT_EQ(r.actions, action::kSetOwner | action::kSetGroup);
         EXPECT_TRUE(r.owner->isSid);
         EXPECT_EQ(r.group->name, u"Users");
       }},
      {u"-on x -ot file -actn setprot -op \"dacl:p_nc;sacl:np\" -op dacl:p_c",
       [](const AclRequest& r) {
         // Two -op options both set the DACL, and the later p_c replaces p_nc.
         EXPECT_EQ(r.daclProtection, Protection::kProtectCopy);  // last one wins per ACL
         EXPECT_EQ(r.saclProtection, Protection::kUnprotect);
       }},
      {u"-on x -ot file -actn setprot -op sacl:nc",
       [](const AclRequest& r) { EXPECT_EQ(r.saclProtection, Protection::kNoChange); }},
      {u"-on x -ot file -actn rstchldrn -rst dacl,sacl -actn clear -clr sacl",
       [](const AclRequest& r) {
         EXPECT_TRUE(r.resetDacl && r.resetSacl);
         EXPECT_TRUE(r.clearSacl && !r.clearDacl);
         EXPECT_EQ(r.actions, action::kResetChildren | action::kClear);
       }},
      {u"-on x -ot file -actn list -lst \"f:sddl;w:d,s,o,g;i:y;s:b\"",
       [](const AclRequest& r) {
         EXPECT_EQ(r.list.format, ListFormat::kSddl);
         // With all four parts d, s, o and g listed, parts is 15.
         EXPECT_EQ(r.list.parts, 15u);
         EXPECT_TRUE(r.list.inherited);
         EXPECT_EQ(r.list.display, TrusteeDisplay::kBoth);
       }},
      {u"-on x -ot file -actn list -lst \"f:own;s:y\"",
       [](const AclRequest& r) {
         EXPECT_EQ(r.list.format, ListFormat::kCsv);
         EXPECT_EQ(r.list.display, TrusteeDisplay::kSid);
         // When "w:" is not given, only the DACL is listed.
         EXPECT_EQ(r.list.parts, listpart::kDacl);
       }},
      {u"-on a -on b -ot file -actn ace -actn list -actn ace -log l.txt -bckp b.txt -fltr p "
       u"-fltr q -ignoreerr -raw -view 32",
       [](const AclRequest& r) {
         // A repeated -on keeps the last name, and a repeated -actn ace appears only once in the
         // action bits.
         EXPECT_EQ(*r.objectName, u"b");
         EXPECT_EQ(r.actions, action::kAce | action::kList);
         EXPECT_EQ(*r.logFile, u"l.txt");
         EXPECT_EQ(*r.backupFile, u"b.txt");
         EXPECT_EQ(r.filters, (std::vector<std::u16string>{u"p", u"q"}));
         // -view 32 selects the 32-bit registry view, while -view 64 in the next case leaves it
         // off.
         EXPECT_TRUE(r.ignoreErrors && r.raw && r.registry32);
       }},
      {u"-on x -ot reg -view 64", [](const AclRequest& r) { EXPECT_FALSE(r.registry32); }},
  };
  // Each line must parse with exit code 0 before its check runs; otherwise the first error is
  // printed.
  for (const Case& c : cases) {
    const ParseOutcome outcome = Parse(c.line);
    ASSERT_EQ(outcome.exitCode, 0)
        << Utf8(c.line) << ": " << (outcome.errors.empty() ? "" : Utf8(outcome.errors[0]));
    // Every failed expectation inside check is labelled with its line.
    SCOPED_TRACE(Utf8(c.line));
    c.check(outcome.request);
  }
}

// Each of these lines must end with exit code 3 and at least one error message, before anything is
// touched.
TEST(AclParseArguments, RefusesMalformedLines) {
  // The shared prefix is a valid object and action, so each later line fails only because of its
  // own option.
  const std::u16string object = u"-on x -ot file -actn ace ";
  const std::u16string lines[] = {
      u"-on x -ot file -actn ace -bogus",
      u"/on x -ot file",
      u"-on x -ot file -actn",
      u"-on -ot file",
      u"-on x -ot printerx",
      u"-on x -ot prn",
      u"-on x -ot shr",
      u"-on x -ot wmi",
      u"-on x -ot file -actn frob",
      u"-on x -ot file -actn restore",
      u"-on x -ot file -actn domain",
      u"-rec yes -on x -ot file",
      u"-on x -rec yes -ot file",
      u"-on x -ot file -rec maybe",
      u"-on x -ot file -rst acl",
      u"-on x -ot file -clr \"dacl, sacl\"",
      object + u"-ace n:Users",
      object + u"-ace \"n:a;p:b;s:n;i:so;m:set;w:dacl;p:c\"",
      object + u"-ace \"n:Users;;p:read\"",
      object + u"-ace \"n:Users;p:\"",
      object + u"-ace \"n:a:b;p:read\"",
      object + u"-ace \"p:read;m:set\"",
      object + u"-ace \"n:;p:read\"",
      object + u"-ace \"n:U;x:y\"",
      object + u"-ace \"n :U;p:read\"",
      object + u"-ace \"n:U;s:maybe\"",
      object + u"-ace \"n:U;i:xx\"",
      object + u"-ace \"n:U;i:so,,sc\"",
      object + u"-ace \"n:U;i:so, sc\"",
      object + u"-ace \"n:U;m:allow\"",
      object + u"-ace \"n:U;w:both\"",
      object + u"-ace \"n:U;m:aud_succ\"",
      object + u"-ace \"n:U;m:set;w:sacl\"",
      object + u"-ace \"n:U;m:deny,grant\"",
      object + u"-trst \"n1:a;ta:remtrst\"",
      object + u"-trst \"s1:y;ta:remtrst;w:dacl\"",
      object + u"-trst \"n1:a;ta:repltrst;w:dacl\"",
      object + u"-trst \"n1:a;ta:cpytrst;w:dacl\"",
      object + u"-trst \"n1:a;ta:move;w:dacl\"",
      object + u"-trst \"n1:a;ta:remtrst;w:owner\"",
      object + u"-dom \"n1:A;n2:B;da:remdom\"",
      object + u"-ownr s:y",
      object + u"-ownr \"n:a;s:y;x:z\"",
      object + u"-grp \"n:a;s:x\"",
      object + u"-op dacl:protect",
      object + u"-op owner:np",
      object + u"-op \"dacl:np;sacl:np;dacl:np\"",
      object + u"-lst f:tab",
      object + u"-lst w:x",
      object + u"-lst i:maybe",
      object + u"-view 16",
      object + u"stray",
      u"-ot file -on \"\"",
      u"-on x -help",
      u"-on x -ot file -?",
  };
  // The error list must not be empty, so no refusal can happen silently.
  for (const std::u16string& line : lines) {
    const ParseOutcome outcome = Parse(line);
    EXPECT_EQ(outcome.exitCode, 3) << Utf8(line);
    EXPECT_FALSE(outcome.errors.empty()) << Utf8(line);
  }
}

// Help gives exit code 1 only as the first argument, in any case; an empty line is refused with 3,
// and its first message points to -help.
TEST(AclParseArguments, HelpOnlyAsTheFirstArgumentAndAHintForNoArguments) {
  EXPECT_EQ(Parse(u"-help").exitCode, 1);
  EXPECT_EQ(Parse(u"-? -on x").exitCode, 1);
  EXPECT_EQ(Parse(u"-HELP").exitCode, 1);
  const ParseOutcome empty = Parse(u"");
  EXPECT_EQ(empty.exitCode, 3);
  ASSERT_FALSE(empty.messages.empty());
  EXPECT_TRUE(Contains(empty.messages[0], u"-help"));
}

// The line is still accepted, but the tool warns once, and the warning names the quote.
TEST(AclParseArguments, WarnsAboutAQuoteInAParameter) {
  // "C:\Dir\" lets the backslash escape the closing quote: the name swallows the rest.
  const ParseOutcome outcome = Parse(u"-on \"C:\\Dir\\\" -ot file -actn list");
  EXPECT_EQ(outcome.exitCode, 0);
  ASSERT_EQ(outcome.warnings.size(), 1u);
  EXPECT_TRUE(Contains(outcome.warnings[0], u"quote"));
  // Everything after -on ends up in the object name, so -ot and -actn are never seen as options.
  EXPECT_EQ(*outcome.request.objectName, u"C:\\Dir\" -ot file -actn list");
}

}  // namespace
}  // namespace qoz::acltool
