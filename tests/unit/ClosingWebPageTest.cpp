// The web page at the end: how the connection is named, when nothing is opened (offline, an
// address that is no web page's), which program opens the page and as whom, and the probe file
// that never stays behind.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "processes/ClosingWebPage.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

constexpr char16_t kBrowser[] = u"C:\\Program Files\\Browser\\browser.exe";
constexpr char16_t kPage[] = u"https://example.com/thanks?from=sample";

TEST(ClosingWebPage, TheConnectionIsNamedAsWindowsDescribesIt) {
  struct Case {
    const char* what;
    bool connected;
    std::uint32_t flags;
    std::optional<std::uint32_t> alive;
    bool expectConnected;
    const char16_t* text;
  };
  const Case cases[] = {
      {"LAN", true, port::kInternetConnectionLan, std::nullopt, true, u"LAN"},
      {"modem and proxy", true, 0x05, std::nullopt, true, u"Modem"},
      {"marked offline", true, 0x22, std::nullopt, true, u"Offline"},
      {"nothing", false, port::kInternetConnectionOffline, std::nullopt, false, u"LAN"},
      {"a network up, LAN", false, 0, port::kNetworkAliveLan, true, u"LAN"},
      {"a network up, WAN", false, port::kInternetConnectionOffline, port::kNetworkAliveWan, true,
       u"Modem"},
      {"a network up, other", false, 0, 3u, true, u"Offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessBed bed;
    bed.machine.network = {c.connected, c.flags, c.alive};
    const InternetConnection connection = CheckInternetConnection(bed.run);
    EXPECT_EQ(connection.connected, c.expectConnected);
    EXPECT_EQ(connection.text, c.text);
  }
}

// Only an http or https address with a host is opened; a path, a file address or a program
// with arguments is not, since the address comes from a file.
TEST(ClosingWebPage, OnlyWebPageAddressesQualify) {
  for (const char16_t* address :
       {u"http://example.com", u"HTTPS://example.com/a?b=c#d", u"https://example.com:8443/x"})
    EXPECT_TRUE(IsWebPageAddress(address)) << ToUtf8(address);
  for (const char16_t* address :
       {u"", u"example.com", u"file:///C:/Windows/System32/calc.exe", u"C:\\Temp\\page.html",
        u"https://", u"https:///path", u"https://example.com\" --load-extension=C:\\x",
        u"https://example.com /c calc", u"javascript:alert(1)", u"ftp://example.com"})
    EXPECT_FALSE(IsWebPageAddress(address)) << ToUtf8(address);
}

// A machine with the page's browser registered, as the administrator's uninstall runs it.
struct WebBed : ProcessBed {
  WebBed() {
    FindSystemFolders(run);
    machine.Files().PutExecutable(kBrowser, 1, 0);
    machine.fileAssociations[u".HTML"] = kBrowser;
    machine.fileAssociations[u"HTTPS:"] = kBrowser;
    machine.network = {true, port::kInternetConnectionLan, std::nullopt};
  }
  std::string Open(const std::u16string& address, bool onlyWhenOnline = true) {
    const sim::SimSnapshot before = machine.Snapshot();
    OpenClosingWebPage(run, address, run.folders.TempFolder, onlyWhenOnline);
    return sim::DiffText(sim::Diff(before, machine.Snapshot()));
  }
};

TEST(ClosingWebPage, TheBrowserOpensThePageOnceAndTheProbeGoes) {
  WebBed bed;
  EXPECT_EQ(bed.Open(kPage), "");  // the probe file is gone again
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_TRUE(EqualsIgnoringCase(bed.Started()[0]->imagePath, kBrowser));
  EXPECT_TRUE(Contains(bed.Started()[0]->commandLine, std::u16string(u"\" ") + kPage));
}

TEST(ClosingWebPage, WithoutAKnownBrowserTheShellOpensTheAddress) {
  WebBed bed;
  bed.machine.fileAssociations.erase(u".HTML");
  EXPECT_EQ(bed.Open(kPage), "");
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_EQ(bed.Started()[0]->commandLine, std::u16string(u"\"") + kBrowser + u"\" " + kPage);
}

TEST(ClosingWebPage, NothingOpensOfflineOrForAnAddressThatIsNoWebPage) {
  {
    WebBed bed;
    bed.machine.network = {false, port::kInternetConnectionOffline, std::nullopt};
    EXPECT_EQ(bed.Open(kPage), "");
    EXPECT_TRUE(bed.Started().empty());
    // Without the online condition it opens all the same.
    EXPECT_EQ(bed.Open(kPage, false), "");
    EXPECT_EQ(bed.Started().size(), 1u);
  }
  {
    WebBed bed;
    bed.machine.Files().PutExecutable(u"C:\\Temp\\tool.exe", 1, 0);
    EXPECT_EQ(bed.Open(u"C:\\Temp\\tool.exe"), "");
    EXPECT_EQ(bed.Open(u"https://example.com\" C:\\Temp\\tool.exe"), "");
    EXPECT_TRUE(bed.Started().empty());
  }
}

// A standard user at the console: the page opens in that user's session, never in the
// administrator's browser; without the user's token it does not open at all.
TEST(ClosingWebPage, WhileActingForTheLoggedOnUserThePageOpensAsThatUser) {
  for (const bool haveToken : {true, false}) {
    SCOPED_TRACE(haveToken ? "token" : "no token");
    WebBed bed;
    const std::u16string alice = bed.machine.AddUser(u"Alice", false);
    bed.machine.Files().MakeFolders(u"C:\\Users\\Alice");
    bed.run.loggedOnUser.ActForLoggedOnUser = true;
    if (haveToken)
      bed.run.loggedOnUser.LoggedOnUserToken = bed.machine.GiveUserToken(bed.process, alice);
    EXPECT_EQ(bed.Open(kPage), "");
    ASSERT_EQ(bed.Started().size(), haveToken ? 1u : 0u);
    if (haveToken) {
      EXPECT_EQ(bed.Started()[0]->userSid, alice);
      EXPECT_EQ(bed.Started()[0]->commandLine, std::u16string(u"\"") + kBrowser + u"\" " + kPage);
    }
  }
}

}  // namespace
}  // namespace qoz::testing
