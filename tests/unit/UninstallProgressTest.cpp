// The progress of an interactive uninstall on the confirmation dialog: the phases in the
// chosen language, the count of the installed files grouped as the language writes numbers,
// the bar that ends full, the throttle that keeps updates to about 20 a second of the port's
// clock, and the automatic run that shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "steps/InstalledFiles.h"
#include "tests/support/Bed.h"
#include "tests/support/LanguageRun.h"
#include "ui/UninstQuestionForm.h"
#include "ui/UninstallProgress.h"

namespace qoz {
namespace {

using sim::SimDialogAction;
using testing::Bed;
using testing::DefinitionBuilder;
using testing::LanguageRun;

std::u16string Number(std::size_t n) { return FromUtf8(std::to_string(n)); }

// What the progress controls of the confirmation dialog showed, in order.
struct ShownProgress {
  std::vector<std::string> labels;
  std::vector<std::pair<long, long>> bar;  // position, range
  bool shownAfterTheButtonsWent = false;
};

ShownProgress ProgressOf(const sim::SimDialog& dialog) {
  ShownProgress shown;
  const std::regex label("lblProgress: text \"(.*)\"");
  const std::regex bar("prgProgress: ([0-9]+) of ([0-9]+)");
  bool buttonsHidden = false;
  std::smatch match;
  for (const std::string& change : dialog.changes) {
    if (change == "cmdUninstallYes: hidden") buttonsHidden = true;
    if (change == "prgProgress: shown") shown.shownAfterTheButtonsWent = buttonsHidden;
    if (std::regex_match(change, match, label)) shown.labels.push_back(match[1]);
    if (std::regex_match(change, match, bar))
      shown.bar.emplace_back(std::stol(match[1]), std::stol(match[2]));
  }
  return shown;
}

// After the restart, the machine has lost the program's files and its definition and has
// gained nothing: every difference is a removal inside the program folder. (The uninstaller
// beside the program is a remaining file, which these runs keep.)
::testing::AssertionResult OnlyTheProgramsFilesWent(Bed& bed, const testing::Outcome& run) {
  bed.machine.Restart();
  const std::string changes = sim::DiffText(sim::Diff(run.before, bed.machine.Snapshot()));
  const std::string removed = "removed file " + ToUtf8(Bed::kProgramFolder) + "\\";
  const std::string removedFolder = "removed folder " + ToUtf8(Bed::kProgramFolder) + "\\";
  std::size_t lines = 0;
  for (std::size_t at = 0; at < changes.size();) {
    const std::size_t end = changes.find('\n', at);
    const std::string line = changes.substr(at, end - at);
    if (line.rfind(removed, 0) != 0 && line.rfind(removedFolder, 0) != 0)
      return ::testing::AssertionFailure() << "changed: " << line;
    ++lines;
    at = end == std::string::npos ? changes.size() : end + 1;
  }
  if (bed.machine.Files().FileExists(bed.DefinitionPath()))
    return ::testing::AssertionFailure() << "the definition stayed";
  return ::testing::AssertionSuccess() << lines << " removals";
}

// The numbers of a label, their group separators ("," "." or a no-break space) left out.
std::vector<long> NumbersIn(const std::string& text) {
  std::vector<long> numbers;
  const std::regex grouped("[0-9]+(?:(?:,|\\.|\xC2\xA0)[0-9]{3})*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), grouped);
       it != std::sregex_iterator(); ++it) {
    std::string digits;
    for (char c : it->str())
      if (c >= '0' && c <= '9') digits += c;
    numbers.push_back(std::stol(digits));
  }
  return numbers;
}

TEST(UninstallProgress, DigitsAreGroupedByThrees) {
  const struct {
    std::int64_t value;
    const char16_t* separator;
    const char16_t* grouped;
  } cases[] = {
      {0, u",", u"0"},
      {999, u",", u"999"},
      {1000, u",", u"1,000"},
      {12300, u".", u"12.300"},
      {61500, u"\u00A0", u"61\u00A0500"},
      {1234567, u",", u"1,234,567"},
      {-1234, u",", u"-1,234"},
      {-123, u",", u"-123"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupDigits(c.value, c.separator), c.grouped) << c.value;
}

// Every language of the shipped table counts the files in its own words and its own grouping.
TEST(UninstallProgress, EveryLanguageCountsInItsOwnWords) {
  const struct {
    const char16_t* language;
    const char16_t* files;
  } cases[] = {
      {u"ENGLISH", u"Removing files: 12,300 of 61,500"},
      {u"CHINESE (SIMPLIFIED)", u"正在删除文件：12,300 / 61,500"},
      {u"CHINESE (TRADITIONAL)", u"正在移除檔案：12,300 / 61,500"},
      {u"DUTCH", u"Bestanden verwijderen: 12.300 van 61.500"},
      {u"FRENCH", u"Suppression des fichiers : 12\u00A0300 sur 61\u00A0500"},
      {u"GERMAN", u"Dateien werden entfernt: 12.300 von 61.500"},
      {u"ITALIAN", u"Rimozione dei file: 12.300 di 61.500"},
      {u"JAPANESE", u"ファイルを削除しています: 12,300 / 61,500"},
      {u"KOREAN", u"파일을 제거하는 중: 61,500개 중 12,300개"},
      {u"PORTUGUESE", u"Removendo arquivos: 12.300 de 61.500"},
      {u"RUSSIAN", u"Удаление файлов: 12\u00A0300 из 61\u00A0500"},
      {u"SPANISH", u"Quitando archivos: 12.300 de 61.500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.language));
    LanguageRun t;
    ASSERT_FALSE(t.Load(c.language).has_value());
    ASSERT_EQ(t.run.CurrentLanguage.Name, c.language);
    EXPECT_EQ(ProgressLabelText(t.run.CurrentLanguage, kProgressFilesText, 12300, 61500), c.files);
  }
}

// An interactive uninstall of a program of 1,500 files, each of which takes a millisecond to
// delete: the phases in order in the chosen language, the files counted up to all of them, the
// bar moving forward only and ending full.
TEST(UninstallProgress, AnInteractiveRunShowsThePhasesAndTheCount) {
  constexpr std::size_t kFiles = 1500;
  const struct {
    std::uint16_t langId;
    const char* preparing;
    const char* lastCount;
  } cases[] = {
      {0x0409, "Preparing to uninstall...", "Removing files: 1,500 of 1,500"},
      {0x0407, "Deinstallation wird vorbereitet...", "Dateien werden entfernt: 1.500 von 1.500"},
      {0x0411, "アンインストールの準備をしています...", "ファイルを削除しています: 1,500 / 1,500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preparing);
    Bed bed;
    bed.machine.systemDefaultLangId = c.langId;
    bed.machine.deleteFileCostMs = 1;
    DefinitionBuilder definition;
    definition.Info(u"NAME:Sample");
    for (std::size_t i = 0; i < kFiles; ++i) {
      const std::u16string path =
          std::u16string(Bed::kProgramFolder) + u"\\data\\file" + Number(i) + u".bin";
      bed.InstallFile(path);
      definition.File(path);
    }
    bed.Define(definition);
    // Yes; then Enter keeps the remaining files (No is the default) and closes the completion.
    bed.machine.User().ActOnDialog(SimDialogAction::Click(u"cmdUninstallYes"));

    const testing::Outcome run = bed.Run(bed.DefinitionPath());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(OnlyTheProgramsFilesWent(bed, run));
    EXPECT_FALSE(bed.machine.Files().FileExists(std::u16string(Bed::kProgramFolder) +
                                                u"\\data\\file1499.bin"));
    const auto dialogs = bed.machine.User().Dialogs();
    ASSERT_FALSE(dialogs.empty());
    ASSERT_EQ(dialogs[0].layout.name, u"UninstQuestion");
    const ShownProgress shown = ProgressOf(dialogs[0]);
    EXPECT_TRUE(shown.shownAfterTheButtonsWent);

    // The phases, the counted one taken as one, and the counts in it.
    std::vector<std::string> phases;
    std::vector<long> counts;
    for (const std::string& label : shown.labels) {
      const std::vector<long> numbers = NumbersIn(label);
      if (numbers.size() == 2) {
        EXPECT_EQ(numbers[1], static_cast<long>(kFiles)) << label;
        counts.push_back(numbers[0]);
        if (phases.empty() || phases.back() != "(files)") phases.push_back("(files)");
        continue;
      }
      phases.push_back(label);
    }
    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases.front(), c.preparing);
    if (c.langId == 0x0409) {
      EXPECT_EQ(
          phases,
          (std::vector<std::string>{
              "Preparing to uninstall...", "Closing programs...", "Removing scheduled tasks...",
              "Restoring access rights...", "Removing registry entries...", "(files)",
              "Restoring backed-up files...", "Removing remaining files...", "Finishing..."}));
    }
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), static_cast<long>(kFiles));
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_LT(counts[i - 1], counts[i]);
    // 1.5 s of deleting: a count every 50 ms, not one per file.
    EXPECT_GE(counts.size(), 20u);
    EXPECT_LE(counts.size(), 40u);
    const auto last = std::find(shown.labels.begin(), shown.labels.end(), c.lastCount);
    EXPECT_NE(last, shown.labels.end());

    ASSERT_FALSE(shown.bar.empty());
    for (std::size_t i = 1; i < shown.bar.size(); ++i) {
      EXPECT_LE(shown.bar[i - 1].first, shown.bar[i].first);
      EXPECT_EQ(shown.bar[i - 1].second, shown.bar[i].second);
    }
    EXPECT_EQ(shown.bar.back().first, shown.bar.back().second) << "the bar ends full";
    EXPECT_GT(shown.bar.back().second, static_cast<long>(kFiles));
  }
}

// The installed-files step alone, on the dialog that is up: however quickly or slowly the
// files go, two counts shown are at least 50 ms apart by the port's clock, except the last;
// the first and the last are always shown. An automatic run shows none and lets no messages
// run for them (the only time an update costs on the simulated machine).
TEST(UninstallProgress, CountsAreThrottledByThePortsClock) {
  constexpr std::size_t kFiles = 2000;
  const struct {
    const char* name;
    std::uint64_t deleteCostMs;
    bool automatic;
    std::vector<long> counts;  // empty: checked by the spacing alone
  } cases[] = {
      {"no time passes", 0, false, {0, 2000}},
      {"a millisecond a file", 1, false, {}},
      {"ten milliseconds a file", 10, false, {}},
      {"automatic", 1, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageRun t;
    ASSERT_FALSE(t.Load(u"ENGLISH").has_value());
    FindSystemFolders(t.run);
    const std::u16string folder = u"C:\\Program Files\\Sample";
    t.run.question.ActualCurDir = folder;
    t.run.question.UninstallSettingsFile = folder + u"\\qozun.dat";
    t.run.question.AutoUninstallMode = c.automatic ? kFlagTrue : kFlagFalse;
    for (std::size_t i = 0; i < kFiles; ++i) {
      t.run.definition.FileEntries.push_back(folder + u"\\file" + Number(i) + u".bin");
      t.machine.Files().PutText(t.run.definition.FileEntries.back(), "x");
    }
    t.machine.deleteFileCostMs = c.deleteCostMs;
    // The tick of every round of messages, and the label shown by then.
    std::vector<std::pair<std::uint64_t, std::size_t>> pumps;
    t.machine.onPumpMessages = [&](sim::SimProcess&) {
      pumps.emplace_back(t.machine.TickCount(), t.machine.User().shown[0].dialog.changes.size());
    };

    UninstQuestionForm form;
    form.SetCaptions(t.run.CurrentLanguage, u"Sample", u"");
    t.machine.User().ActOnDialog(SimDialogAction::Click(u"cmdUninstallYes"));
    std::uint64_t pumpsBefore = 0;
    ASSERT_FALSE(t.Do([&] {
                    (void)t.run.port.dialogs.RunModalDialog(
                        form.ToDialogSpec(96), [&](const port::DialogEvent&) {
                          PlanProgress(t.run, static_cast<std::int64_t>(kFiles) + 1);
                          ShowProgressControls(t.run);
                          BeginProgressStep(t.run, kProgressFilesText);
                          pumps.clear();
                          pumpsBefore = t.process.pumpRounds;
                          RemoveInstalledFiles(t.run);
                          EndProgressStep(t.run);
                          return true;
                        });
                  }).has_value());
    EXPECT_FALSE(t.Exists(folder + u"\\file0.bin"));

    const sim::SimDialog dialog = t.machine.User().Dialogs().at(0);
    const ShownProgress shown = ProgressOf(dialog);
    if (c.automatic) {
      EXPECT_TRUE(dialog.changes.empty());
      EXPECT_EQ(t.process.pumpRounds, pumpsBefore);
      EXPECT_TRUE(pumps.empty());
      continue;
    }
    std::vector<long> counts;
    for (const std::string& label : shown.labels) counts.push_back(NumbersIn(label).at(0));
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), static_cast<long>(kFiles));
    if (!c.counts.empty()) {
      EXPECT_EQ(counts, c.counts);
    }
    // Every count pumps the messages once: their ticks are the counts' times.
    ASSERT_EQ(pumps.size(), counts.size());
    for (std::size_t i = 1; i + 1 < pumps.size(); ++i)
      EXPECT_GE(pumps[i].first - pumps[i - 1].first, kProgressIntervalMs) << i;
    // Spaced no wider than one file's time beyond the interval either.
    for (std::size_t i = 1; i < pumps.size(); ++i)
      EXPECT_LE(pumps[i].first - pumps[i - 1].first,
                kProgressIntervalMs + c.deleteCostMs + t.machine.pumpCostMs)
          << i;
    EXPECT_EQ(shown.bar.back(), (std::pair<long, long>{kFiles + 1, kFiles + 1}));
  }
}

// A silent uninstall shows no dialog at all, and the progress never came up.
TEST(UninstallProgress, ASilentRunShowsNone) {
  Bed bed;
  DefinitionBuilder definition;
  definition.Info(u"NAME:Sample");
  for (std::size_t i = 0; i < 100; ++i) {
    const std::u16string path = std::u16string(Bed::kProgramFolder) + u"\\file" + Number(i);
    bed.InstallFile(path);
    definition.File(path);
  }
  bed.Define(definition);
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(OnlyTheProgramsFilesWent(bed, run));
  EXPECT_FALSE(bed.machine.Files().FileExists(std::u16string(Bed::kProgramFolder) + u"\\file99"));
  EXPECT_TRUE(run.shown.empty());
  EXPECT_FALSE(bed.LastRun().run().progress.Shown);
}

}  // namespace
}  // namespace qoz
