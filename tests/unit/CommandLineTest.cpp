// The uninstaller's command line: where the definition file's path ends, the switches' flags,
// the forced language, and the help box.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RunContext.h"
#include "tests/support/Bed.h"
#include "uninstall/CommandLine.h"

namespace qoz {
namespace {

// Expected flag values for one case. Every member defaults to false, so a case names only the
// flags it expects set. Designated initializers must follow this member order.
struct Flags {
  bool automatic = false;
  bool ns = false;
  bool pr = false;
  bool nr = false;
  bool rb1 = false;
  bool rb2 = false;
};

// Path rule, traced: "/AUTO C:\p\qozun.dat" has no blank before its switch, so the path keeps the
// whole text, yet the run is still automatic. A switch glued to the path, as in "qozun.dat/NR",
// sets its flag too. So a flag depends only on whether the switch appears in the text, not on
// where the path ends.
TEST(ParseCommandLine, PathEndsAtTheFirstBlankBeforeASwitchAndFlagsAreContainsTests) {
  struct Case {
    std::u16string arguments;
    std::u16string path;
    Flags flags;
  };
  // The lowercase "/quiet /pr /rb1 /rb2 /nr" case shows that switches match regardless of case.
  // "/PP" and "/LOG" end the path but set none of the six flags.
  const Case cases[] = {
      {u"C:\\Program Files\\Sample\\qozun.dat /SILENT /NS",
       u"C:\\Program Files\\Sample\\qozun.dat",
       {.automatic = true, .ns = true}},
      // Written first, "/AUTO" has no blank before it: the path runs on, the run is automatic.
      {u"/AUTO C:\\p\\qozun.dat", u"/AUTO C:\\p\\qozun.dat", {.automatic = true}},
      // Glued to the path, a switch is part of it and still counts.
      {u"C:\\p\\qozun.dat/NR", u"C:\\p\\qozun.dat/NR", {.nr = true}},
      // Not a path switch, though it starts like "/LANGFORCE".
      {u"C:\\p\\qozun.dat /LANGDIAG", u"C:\\p\\qozun.dat /LANGDIAG", {}},
      {u"C:\\p\\qozun.dat /VERYSILENT", u"C:\\p\\qozun.dat", {.automatic = true}},
      {u"c:\\p\\qozun.dat /quiet /pr /rb1 /rb2 /nr",
       u"c:\\p\\qozun.dat",
       {.automatic = true, .pr = true, .nr = true, .rb1 = true, .rb2 = true}},
      {u"C:\\Program Files\\My App\\qozun.dat /PP", u"C:\\Program Files\\My App\\qozun.dat", {}},
      {u"C:\\Program Files\\My App\\qozun.dat", u"C:\\Program Files\\My App\\qozun.dat", {}},
      // The switch nearest the path ends it, whatever its place in the list of switches.
      {u"C:\\p\\qozun.dat /LANGFORCE:German /AUTO", u"C:\\p\\qozun.dat", {.automatic = true}},
      {u"C:\\p\\qozun.dat   /LOG /RB2", u"C:\\p\\qozun.dat", {.rb2 = true}},
      // Quotes stay.
      {u"\"C:\\My App\\qozun.dat\" /? /SILENT", u"\"C:\\My App\\qozun.dat\"", {.automatic = true}},
      {u"C:\\p\\qozun.dat /help", u"C:\\p\\qozun.dat", {}},
  };
  // One bed serves every case. Only run.question is reset between cases, and run.CommandArguments
  // is overwritten.
  testing::ProcessBed bed;
  RunContext& run = bed.run;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    // The reset is needed because ParseCommandLine never clears a flag, as FlagsAreOnlyEverSet
    // shows. Without it, a flag set by an earlier case would carry into the next one.
    run.question = UninstQuestion{};
    run.CommandArguments = c.arguments;
    // ParseCommandLine reads run.CommandArguments and writes its results into run.question.
    ParseCommandLine(run);
    const UninstQuestion& q = run.question;
    EXPECT_EQ(q.UninstallSettingsFile, c.path);
    // ToFlag16 turns the expected bool into the Flag16 form that the question stores.
    EXPECT_EQ(q.AutoUninstallMode, ToFlag16(c.flags.automatic));
    EXPECT_EQ(q.NOSYSRESTMODE, ToFlag16(c.flags.ns));
    EXPECT_EQ(q.PROMPTREMAINING, ToFlag16(c.flags.pr));
    EXPECT_EQ(q.NOREGISTRYPROCESS, ToFlag16(c.flags.nr));
    EXPECT_EQ(q.AUTOFORCEREBOOTONE, ToFlag16(c.flags.rb1));
    EXPECT_EQ(q.AUTOFORCEREBOOTTWO, ToFlag16(c.flags.rb2));
    // Parsing leaves the argument text unchanged, so the other readers below can scan the same
    // text again.
    EXPECT_EQ(run.CommandArguments, c.arguments);  // the switches stay in the text
  }
}

// The journal's switches end the path, set none of the other switches' flags (their names
// hold none of them), and "/DRYRUN" makes the run automatic.
TEST(ParseCommandLine, TheJournalSwitchesEndThePathAndTouchNoOtherSwitch) {
  // One journal case: the full arguments, the definition path they should yield, the journal file,
  // and whether "/DRYRUN" asked for a preview.
  struct Case {
    std::u16string arguments;
    std::u16string path;
    std::u16string journalFile;
    bool preview;
  };
  const Case cases[] = {
      {u"C:\\p\\qozun.dat /JOURNAL:C:\\Logs\\un.log", u"C:\\p\\qozun.dat", u"C:\\Logs\\un.log",
       false},
      {u"C:\\p\\qozun.dat /dryrun", u"C:\\p\\qozun.dat", u"", true},
      // The file runs to the next switch; blanks inside it stay, quotes go.
      {u"C:\\p\\qozun.dat /DRYRUN /Journal:\"C:\\My Logs\\un.log\" /PP", u"C:\\p\\qozun.dat",
       u"C:\\My Logs\\un.log", true},
      {u"C:\\p\\qozun.dat /JOURNAL: C:\\My Logs\\un.log /SILENT", u"C:\\p\\qozun.dat",
       u"C:\\My Logs\\un.log", false},
      // A path written with "/" turns on none of the switches its names begin like.
      {u"C:\\p\\qozun.dat /SILENT /JOURNAL:C:/Program Files/NR/RB1/RB2/NS/un.log",
       u"C:\\p\\qozun.dat", u"C:/Program Files/NR/RB1/RB2/NS/un.log", false},
      {u"C:\\p\\qozun.dat /JOURNAL:C:/Help/DryRun/Langforce:x/Logs/un.log /PP", u"C:\\p\\qozun.dat",
       u"C:/Help/DryRun/Langforce:x/Logs/un.log", false},
  };
  // As above, the same bed is reused and only the question is reset for each case.
  testing::ProcessBed bed;
  RunContext& run = bed.run;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    run.question = UninstQuestion{};
    run.CommandArguments = c.arguments;
    ParseCommandLine(run);
    const UninstQuestion& q = run.question;
    EXPECT_EQ(q.UninstallSettingsFile, c.path);
    // The journal switches are read straight from the raw text by their own function, not from
    // run.question.
    const JournalSwitches switches = JournalSwitchesFromCommandLine(c.arguments);
    EXPECT_EQ(switches.file, c.journalFile);
    EXPECT_EQ(switches.preview, c.preview);
    // An automatic run is expected only from a preview or from "/SILENT". The lowercase "/dryrun"
    // case shows that the preview switch also ignores case.
    EXPECT_EQ(q.AutoUninstallMode, ToFlag16(c.preview || Contains(c.arguments, u"/SILENT")));
    // In the fifth case the journal path holds "/NR/RB1/RB2/NS", yet all five of these flags stay
    // false. Text inside the journal file therefore does not count as switches.
    for (const Flag16 flag : {q.NOSYSRESTMODE, q.PROMPTREMAINING, q.NOREGISTRYPROCESS,
                              q.AUTOFORCEREBOOTONE, q.AUTOFORCEREBOOTTWO})
      EXPECT_EQ(flag, kFlagFalse);
    // The sixth case's journal path holds "/Help" and "/Langforce:x", yet neither help nor a
    // forced language is reported.
    EXPECT_FALSE(WantsCommandLineHelp(c.arguments));
    EXPECT_FALSE(CommandLineForcesLanguage(c.arguments));
  }
}

// All six flags start true and the line has no switches. After parsing they are still true, which
// proves the parse only ever sets flags and never clears them.
TEST(ParseCommandLine, FlagsAreOnlyEverSet) {
  testing::ProcessBed bed;
  RunContext& run = bed.run;
  UninstQuestion& q = run.question;
  for (Flag16* flag : {&q.AutoUninstallMode, &q.NOSYSRESTMODE, &q.PROMPTREMAINING,
                       &q.NOREGISTRYPROCESS, &q.AUTOFORCEREBOOTONE, &q.AUTOFORCEREBOOTTWO})
    *flag = kFlagTrue;
  // With no switch in the text, the path is the whole line.
  run.CommandArguments = u"C:\\p\\qozun.dat";
  ParseCommandLine(run);
  EXPECT_EQ(q.UninstallSettingsFile, u"C:\\p\\qozun.dat");
  for (const Flag16 flag : {q.AutoUninstallMode, q.NOSYSRESTMODE, q.PROMPTREMAINING,
                            q.NOREGISTRYPROCESS, q.AUTOFORCEREBOOTONE, q.AUTOFORCEREBOOTTWO})
    EXPECT_EQ(flag, kFlagTrue);
}

TEST(CommandLine, ForcedLanguageKeepsItsCaseAndEndsAtTheNextSlash) {
  struct Case {
    std::u16string arguments;
    bool forces;
    std::u16string language;
  };
  // Traced examples: "/LANGFORCE: Dutch/NS" drops the blank after the colon and stops at the next
  // slash, giving "Dutch". "/LANGFORCE German" has no colon, so no language is forced.
  const Case cases[] = {
      {u"C:\\p\\qozun.dat /LANGFORCE:German /SILENT", true, u"German"},
      {u"C:\\p\\qozun.dat /LANGFORCE: Dutch/NS", true, u"Dutch"},
      {u"C:\\p\\qozun.dat /SILENT /LANGFORCE:Brazilian Portuguese", true, u"Brazilian Portuguese"},
      // Last on the line, the name is taken as it stands; only the line's own end is trimmed.
      {u"C:\\p\\qozun.dat /LANGFORCE:  Spanish  ", true, u"  Spanish"},
      {u"C:\\p\\qozun.dat /langforce:French", true, u"French"},
      {u"C:\\p\\qozun.dat /LangForce:fran\u00e7ais /nr", true, u"fran\u00e7ais"},
      {u"C:\\p\\qozun.dat /LANGFORCE:/NS", true, u""},
      {u"C:\\p\\qozun.dat /LANGFORCE:", true, u""},
      {u"C:\\p\\qozun.dat /LANGFORCE German", false, u""},
      {u"C:\\p\\qozun.dat /SILENT", false, u""},
  };
  // Both functions take only the argument text, so no bed is needed.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    // An empty name still counts as forcing a language, as "/LANGFORCE:" and "/LANGFORCE:/NS"
    // show.
    EXPECT_EQ(CommandLineForcesLanguage(c.arguments), c.forces);
    EXPECT_EQ(ForcedLanguageFromCommandLine(c.arguments), c.language);
  }
}

TEST(CommandLine, HelpIsAskedForByQuestionMarkOrHelp) {
  // Help needs a slash followed by "?" or "help" in any case, even glued to the path. "/H", a bare
  // "?", and "help" inside a folder name without a slash do not ask for help.
  for (const auto& [arguments, wanted] :
       {std::pair{u"C:\\p\\qozun.dat /?", true}, std::pair{u"C:\\p\\qozun.dat /help", true},
        std::pair{u"/HELP", true}, std::pair{u"C:\\p\\qozun.dat/HELP", true},
        std::pair{u"C:\\p\\qozun.dat /H", false}, std::pair{u"C:\\help\\qozun.dat ?", false}}) {
    SCOPED_TRACE(ToUtf8(arguments));
    EXPECT_EQ(WantsCommandLineHelp(arguments), wanted);
  }
}

TEST(CommandLine, HelpIsOneSystemModalBoxInEnglish) {
  testing::ProcessBed bed;
  // The version 1.0 and the program name fill in the first sentence of the text.
  bed.run.own.OwnVersionMajor = 1;
  bed.run.own.OwnVersionMinor = 0;
  bed.run.definition.ProgramName = u"Sample Editor";
  ShowCommandLineHelp(bed.run);

  // The simulated user layer records every message box shown, and exactly one is expected here.
  const auto boxes = bed.machine.User().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Uninstaller Command-Line Help");
  // The box has only an OK button and is system-modal.
  EXPECT_EQ(boxes[0].type, port::kMbOk | port::kMbSystemModal);
  EXPECT_EQ(boxes[0].text,
            u"This uninstaller was created with QOZ Setup 1.0 and is used to uninstall Sample "
            u"Editor and any related updates.\r\n"
            u"\r\n"
            u"Command-line switches:\r\n"
            u"\r\n"
            u"/SILENT, /QUIET, or /AUTO - Perform silent auto-uninstall with auto-restore of "
            u"system files, auto-leaving of remaining files, and no reboots. If used, must be "
            u"first switch.\r\n"
            u"/NS - Only allowed for silent/auto uninstalls - specifies to not auto-restore "
            u"system files that may have been replaced during install\r\n"
            u"/PR - Only allowed for silent/auto uninstalls - specifies to force a prompt asking "
            u"whether to remove any remaining files\r\n"
            u"/RB2 - Only allowed for silent/auto uninstalls - specifies to auto-reboot if a "
            u"reboot is absolutely required\r\n"
            u"/RB1 - Only allowed for silent/auto uninstalls - specifies to auto-reboot if a "
            u"reboot is even potentially required\r\n"
            u"/NR - Do not process any registry instructions\r\n"
            u"/LANGFORCE:languagename - Specifies a language to use for display if "
            u"available/able (i.e. /LANGFORCE:english)");
  // Showing help does not end the process. Stopping the run is left to the caller.
  EXPECT_TRUE(bed.process.running());  // the caller ends the run

  // Versions are written in decimal, without padding.
  EXPECT_TRUE(StartsWith(CommandLineHelpText(12, 305, u"X"),
                         u"This uninstaller was created with QOZ Setup 12.305 and is used to "
                         u"uninstall X and any related updates.\r\n\r\n"));
}

}  // namespace
}  // namespace qoz
