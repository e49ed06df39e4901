// "/LANGDIAG": the translation table written to the current folder, after which the start
// goes on as it would without the switch.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/QozunResources.h"
#include "tests/support/SimRun.h"

namespace qoz {
namespace {

using testing::QozunProcess;

constexpr char16_t kImage[] = u"C:\\Program Files\\App\\qozun.exe";
constexpr char16_t kDump[] = u"C:\\Program Files\\App\\QOZSetup-UninstallTranslations.txt";

std::vector<std::uint8_t> TableBytes() {
  for (const auto& resource : testing::QozunResources())
    if (resource.type == u"#10" && resource.name == u"#20") return resource.bytes;
  return {};
}

TEST(TranslationDump, WritesTheTableAndTheStartGoesOn) {
  sim::SimMachine machine;
  machine.Files().PutFile(kDump, {'o', 'l', 'd'});
  QozunProcess qozun(machine, kImage, u"qozun /langdiag");
  EXPECT_EQ(qozun.exitCode(), 0u) << "a copying run, as without the switch";
  const sim::SimNode* dump = machine.Files().Find(kDump);
  ASSERT_NE(dump, nullptr);
  // The resource as it is (mark and text), and the line end the write adds.
  std::vector<std::uint8_t> expected = TableBytes();
  ASSERT_GT(expected.size(), 1000u);
  expected.insert(expected.end(), {0x0D, 0x00, 0x0A, 0x00});
  EXPECT_EQ(dump->content, expected);
  // The start went on as a copying run, whose definition path "/langdiag" cannot be read.
  EXPECT_TRUE(machine.User().MessageBoxes().empty());
  ASSERT_EQ(machine.User().Dialogs().size(), 1u);
  EXPECT_TRUE(StartsWith(machine.User().Dialogs()[0].Control(u"Label1").text,
                         u"Uninstall Error: The Uninstall file"));
}

TEST(TranslationDump, AFolderThatCannotBeWrittenDoesNotEndTheStart) {
  sim::SimMachine machine;
  machine.Faults().Fail(sim::SimCall::CreateFileW, winerr::kAccessDenied, sim::SimFaults::kAlways);
  QozunProcess qozun(machine, kImage, u"qozun C:\\App\\qozun.dat /PP /LANGDIAG");
  // The working run goes on to read its definition, which it cannot read either.
  EXPECT_EQ(qozun.exitCode(), 0u);
  EXPECT_EQ(machine.Files().Find(kDump), nullptr);
  EXPECT_TRUE(machine.User().MessageBoxes().empty());
  EXPECT_EQ(machine.User().Dialogs().size(), 1u);
  EXPECT_EQ(qozun.run().CurrentLanguage.Name, u"ENGLISH");
}

}  // namespace
}  // namespace qoz
