#include "tests/support/DemoInstallation.h"

#include "base/Text.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/SimRun.h"

namespace qoz::testing {
namespace {

using Demo = DemoInstallation;

const std::u16string kFolder = Demo::kFolder;
const std::u16string kCommon = Demo::kCommon;
const std::u16string kTools = u"C:\\qozdemo-tools";
const std::u16string kFont = u"C:\\Windows\\Fonts\\qozdemo-mono.ttf";
const std::u16string kFontValue = u"QOZ Demo Mono (TrueType)";
const std::u16string kFontsKey = u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::u16string kUninstallKey =
    u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::u16string kEntry = kUninstallKey + u"\\QOZ Demo App";
const std::u16string kClassesKey = u"HKLM\\SOFTWARE\\Classes\\CLSID";
const std::u16string kServerClass = u"{6A1F3C52-9D47-4E8B-A0C1-5B2E7D9F4A13}";
const std::u16string kSystemClass = u"{0C5B8E21-7D3A-4F96-B1E4-2A9C6D8F3E57}";
const std::u16string kRegsvr32 = u"C:\\Windows\\System32\\regsvr32.exe";
const std::u16string kTemp = u"C:\\Users\\User\\AppData\\Local\\Temp";
constexpr char kSharedCfgOld[] = "The settings before QOZ Demo App\r\n";
constexpr char kSharedCfgNew[] = "The settings QOZ Demo App wrote\r\n";

std::u16string In(const std::u16string& name) { return kFolder + u"\\" + name; }

// The run line of a patch's uninstaller in the program's definition.
std::u16string RunLineOf(const std::u16string& patchDefinition) {
  return In(u"qozun.exe ") + patchDefinition + u" /AUTO";
}

std::vector<std::u16string> DefinitionLines(bool withFix1, bool withFix2) {
  std::vector<std::u16string> lines = {
      u"<PROGRAMINFO>", u"NAME:QOZ Demo App", u"VERSION:1.0", u"64BITMODE:1", u"REMPROGFOLDER:1",
      u"INSTALLEDPATH:" + kFolder, u"</PROGRAMINFO>", u"<MISCELLANEOUS>", u"LANGUAGE:100",
      u"LANGUAGEFORCE:AUTO", u"OVFOLDERNUM:0", u"SFBFOLDERNUM:0", u"</MISCELLANEOUS>",
      u"<REGISTRY>",
      u"SETKEYVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\QOZ Demo Shared<VALUE>Theme<TO>Classic<IF>Demo",
      u"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows "
      u"NT\\CurrentVersion\\Fonts<VALUE>" +
          kFontValue,
      u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\QOZ Demo App",
      u"DELETEKEY:HKEY_CURRENT_USER\\Software\\QOZ Demo App",
      u"DELETEKEY:HKEY_CURRENT_USER\\Software\\QOZ Demo App\\Window",
      u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QOZ "
      u"Demo App",
      u"</REGISTRY>",
      // The patches' uninstallers, the newest first, as the platform adds them.
      u"<RUNPROGRAMS>"};
  if (withFix2) lines.push_back(RunLineOf(Demo::kFix2Definition));
  if (withFix1) lines.push_back(RunLineOf(Demo::kFix1Definition));
  const std::vector<std::u16string> files = {u"</RUNPROGRAMS>",
                                             u"<UNINSTALLFILES>",
                                             u"KEEP:" + In(u"Data\\notes.txt"),
                                             In(u"readme.txt"),
                                             In(u"Data\\settings.ini"),
                                             In(u"Data\\notes.txt"),
                                             In(u"Logs\\*.log"),
                                             In(u"Help\\"),
                                             In(u"Cache\\*.*<RECURSIVE>"),
                                             In(u"plugins\\plugin32.dll<32BIT><NOREG>"),
                                             In(u"demo_com_server.dll<64BIT><YESREG>"),
                                             In(u"demo_library.dll"),
                                             In(u"demo_dll_holder.exe"),
                                             std::u16string(kCommon) + u"\\shared.dll",
                                             kCommon + u"\\shared_kept.dll",
                                             kFont,
                                             In(u"Data"),
                                             In(u"Logs"),
                                             In(u"Help"),
                                             In(u"Cache"),
                                             In(u"plugins"),
                                             u"--SETUPCREATEDFOLDERSFLAG--",
                                             kCommon,
                                             kFolder,
                                             u"</UNINSTALLFILES>"};
  lines.insert(lines.end(), files.begin(), files.end());
  return lines;
}

std::string AnsiText(const std::vector<std::u16string>& lines) {
  const std::vector<std::uint8_t> bytes = EncodeTextLines(lines, TextFileEncoding::kAnsi);
  return std::string(bytes.begin(), bytes.end());
}

// A patch of the demo: a DLL and an uninstall entry of its own; its uninstall takes its line
// out of the program's run list and out of the patch list.
// Its backups, of which it has none, would be in numbered backup folders of its own.
std::string PatchDefinition(const std::u16string& name, const std::u16string& version,
                            const std::u16string& file, const std::u16string& number) {
  return AnsiText(
      {u"<PROGRAMINFO>", u"NAME:" + name, u"VERSION:" + version, u"TYPE:Patch", u"64BITMODE:1",
       u"MANUALUNINSTALLSUPPORT:YES", u"</PROGRAMINFO>", u"<MISCELLANEOUS>",
       u"ADDEDAUTORUNUNINSTALLTO:" + std::u16string(Demo::kDefinition), u"OVFOLDERNUM:" + number,
       u"SFBFOLDERNUM:" + number, u"</MISCELLANEOUS>", u"<REGISTRY>",
       u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
       u"\\Uninstall\\" +
           name,
       u"</REGISTRY>", u"<UNINSTALLFILES>", In(file), u"</UNINSTALLFILES>"});
}

// regsvr32 registers the demo's two COM servers, or with "/u" unregisters them: each has its
// class key.
void ScriptRegsvr32(sim::SimMachine& machine) {
  sim::SimProgram regsvr32;
  regsvr32.runMs = 100;
  regsvr32.onStart = [](sim::SimProcess& process) {
    const std::u16string line = UpperCase(process.commandLine);
    const std::u16string clsid = Contains(line, u"DEMO_COM_SERVER.DLL") ? kServerClass
                                 : Contains(line, u"QOZDEMO-SYS.DLL")   ? kSystemClass
                                                                        : u"";
    if (clsid.empty()) return;
    sim::SimRegistryTree& tree = process.machine().RegistryTree();
    if (Contains(line, u"/U")) {
      if (sim::SimRegKeyNode* classes = tree.Find(kClassesKey))
        classes->subkeys.erase(UpperCase(clsid));
    } else {
      tree.SetString(kClassesKey + u"\\" + clsid + u"\\InprocServer32", u"", u"registered");
    }
  };
  machine.ScriptProgram(kRegsvr32, regsvr32);
}

}  // namespace

std::string DemoInstallation::Definition(bool withFix1, bool withFix2) {
  return AnsiText(DefinitionLines(withFix1, withFix2));
}

std::string DemoInstallation::PatchList(bool withFix1, bool withFix2) {
  std::string list;
  if (withFix1) list += "QOZ Demo Fix 1/*\\1.1\r\n";
  if (withFix2) list += "QOZ Demo Fix 2/*\\1.2\r\n";
  return list;
}

DemoInstallation::DemoInstallation() {
  sim::SimFileSystem& disk = machine.Files();
  sim::SimRegistryTree& tree = machine.RegistryTree();
  auto installed = [&](const std::u16string& path, std::string_view text) {
    disk.PutText(path, text);
    owned.Owns(path);
  };
  auto library = [&](const std::u16string& path) {
    machine.PutLibrary(path, true);
    owned.Owns(path);
  };

  // The installed files, as the demo's install puts them.
  installed(In(u"readme.txt"), "QOZ Demo App 1.0\r\n");
  installed(In(u"Data\\settings.ini"), "[Window]\r\n");
  disk.PutText(kNotes, "The user keeps this file.\r\n");
  installed(In(u"Logs\\day1.log"), "started\r\n");
  installed(In(u"Logs\\day2.log"), "started\r\n");
  installed(In(u"Help\\index.html"), "<html>Help</html>\r\n");
  installed(In(u"Cache\\top.bin"), "cache\r\n");
  installed(In(u"Cache\\a\\b\\deep.bin"), "cache\r\n");
  for (const char16_t* folder : {u"Logs", u"Help", u"Cache", u"plugins"}) owned.Owns(In(folder));
  library(In(u"plugins\\plugin32.dll"));
  library(In(u"demo_com_server.dll"));
  library(In(u"demo_library.dll"));
  disk.PutExecutable(In(u"demo_dll_holder.exe"), 1, 0);
  owned.Owns(In(u"demo_dll_holder.exe"));
  disk.PutExecutable(kTools + u"\\demo_dll_holder.exe", 1, 0);
  // The uninstaller is not in the definition's list: it is one of the remaining files, which a
  // silent uninstall keeps, though its attributes are the run's to set.
  PutQozun(machine, kUninstaller);
  owned.MayWrite(kUninstaller);
  installed(kDefinition, Definition());
  library(std::u16string(kCommon) + u"\\shared.dll");
  machine.PutLibrary(kSharedKept, true);
  machine.PutFont(kFont, u"QOZ Demo Mono");
  owned.Owns(kFont);
  disk.PutText(kUserNotes, "Written by the user, not by the installation.\r\n");
  installed(In(u"Thumbs.db"), "thumbnails\r\n");

  // The overwritten file: the installation's version in place, the earlier one backed up. A
  // backup is put back through a file of its own beside the target.
  disk.PutText(kSharedCfg, kSharedCfgNew);
  owned.MayWrite(kSharedCfg).MayWrite(std::u16string(kSharedCfg) + u".qozrestore");
  installed(In(u"OverwriteFileBackups\\settings.cfg"), kSharedCfgOld);
  installed(In(u"OverwriteFileBackups\\ovindex.dat"),
            ToUtf8(u"settings.cfg<TO>" + std::u16string(kSharedCfg) + u"\r\n"));
  owned.Owns(In(u"OverwriteFileBackups"));
  // The system file: the newer version installed and registered, the older one backed up.
  machine.PutLibrary(kSystemFile, true).content = {'M', 'Z', ' ', 'n', 'e', 'w', 'e', 'r'};
  machine.PutLibrary(In(u"SystemFileBackups\\qozdemo-sys.dll"), true).content = {'M', 'Z', ' ',
                                                                                 'o', 'l', 'd'};
  installed(In(u"SystemFileBackups\\ovindex.dat"),
            ToUtf8(u"qozdemo-sys.dll<TO>" + std::u16string(kSystemFile) + u"<64BIT>\r\n"));
  owned.Owns(In(u"SystemFileBackups"))
      .MayWrite(kSystemFile)
      .MayWrite(std::u16string(kSystemFile) + u".qozrestore");
  tree.SetString(kClassesKey + u"\\" + kSystemClass + u"\\InprocServer32", u"", u"registered");
  owned.MayWrite(kClassesKey + u"\\" + kSystemClass);
  ScriptRegsvr32(machine);

  // The registry as the demo's install leaves it.
  tree.SetDword(kSharedCounts, std::u16string(kCommon) + u"\\shared.dll", 1);
  tree.SetDword(kSharedCounts, kSharedKept, 2);
  owned.OwnsValue(kSharedCounts, std::u16string(kCommon) + u"\\shared.dll")
      .MayWriteValue(kSharedCounts, kSharedKept);
  tree.SetString(kFontsKey, kFontValue, u"qozdemo-mono.ttf");
  owned.OwnsValue(kFontsKey, kFontValue);
  tree.SetString(u"HKLM\\SOFTWARE\\QOZ Demo App", u"InstallPath", kFolder);
  tree.SetString(u"HKLM\\SOFTWARE\\QOZ Demo Shared", u"Theme", u"Demo");
  owned.Owns(u"HKLM\\SOFTWARE\\QOZ Demo App")
      .MayWriteValue(u"HKLM\\SOFTWARE\\QOZ Demo Shared", u"Theme");
  // Every profile has the key of the current Windows version (the RunOnce value goes below it).
  tree.MakeKey(u"HKU\\" + machine.defaultUserSid +
               u"\\Software\\Microsoft\\Windows\\CurrentVersion");
  const std::u16string user = u"HKU\\" + machine.defaultUserSid + u"\\Software\\QOZ Demo App";
  tree.SetString(user, u"Language", u"English");
  tree.SetDword(user + u"\\Window", u"Width", 800);
  owned.Owns(user);
  tree.SetString(kEntry, u"DisplayName", u"QOZ Demo App");
  tree.SetString(kEntry, u"DisplayVersion", u"1.0");
  tree.SetString(kEntry, u"UninstallString",
                 u"\"" + std::u16string(kUninstaller) + u"\" " + kDefinition);
  tree.SetString(kEntry, u"QuietUninstallString",
                 u"\"" + std::u16string(kUninstaller) + u"\" " + kDefinition + u" /SILENT");
  owned.Owns(kEntry);
  tree.SetString(kClassesKey + u"\\" + kServerClass + u"\\InprocServer32", u"", u"registered");
  owned.Owns(kClassesKey + u"\\" + kServerClass);

  // The two patches and the patch list.
  installed(In(u"fix1.dll"), "fix 1\r\n");
  installed(In(u"fix2.dll"), "fix 2\r\n");
  installed(kFix1Definition, PatchDefinition(u"QOZ Demo Fix 1", u"1.1", u"fix1.dll", u"1"));
  installed(kFix2Definition, PatchDefinition(u"QOZ Demo Fix 2", u"1.2", u"fix2.dll", u"2"));
  for (const char16_t* patch : {u"QOZ Demo Fix 1", u"QOZ Demo Fix 2"}) {
    tree.SetString(kUninstallKey + u"\\" + patch, u"DisplayName", patch);
    owned.Owns(kUninstallKey + u"\\" + patch);
  }
  disk.PutText(kPatchList, PatchList(true, true));

  // The files the uninstalls rewrite, with the temporary files they rewrite them through (the
  // records of the lowered shared counts beside the definitions too), and their own working
  // places: the temporary folder, the platform's folders, the RunOnce value
  // of the after-restart helper.
  for (const char16_t* definition : {kDefinition, kFix1Definition, kFix2Definition}) {
    owned.MayWrite(definition + std::u16string(u".released"))
        .MayWrite(definition + std::u16string(u".released.tmp"));
  }
  owned.MayWrite(kDefinition)
      .MayWrite(kPatchList)
      .MayWrite(std::u16string(kPatchList) + u".tmp")
      .MayWrite(In(u"untemp.dat"))
      .MayWrite(kTemp)
      .MayWrite(u"C:\\ProgramData\\QOZ Setup Installer Platform")
      .MayWrite(u"HKU\\" + machine.defaultUserSid +
                u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce");

  // The programs that keep a DLL of the installation loaded: the installed holder with the
  // plugin, which the uninstall ends, and one from outside with demo_library.dll, which it
  // leaves running; and a program that keeps the system file loaded.
  machine.CreateProcess(In(u"demo_dll_holder.exe"), In(u"demo_dll_holder.exe"))
      .modules.push_back(In(u"plugins\\plugin32.dll"));
  // The Restart Manager cannot end the outside one (under Wine it names no program at all).
  sim::SimProcess& outside =
      machine.CreateProcess(kTools + u"\\demo_dll_holder.exe", kTools + u"\\demo_dll_holder.exe");
  outside.modules.push_back(In(u"demo_library.dll"));
  outside.critical = true;
  machine.CreateProcess(kTools + u"\\demo_dll_holder.exe", kTools + u"\\demo_dll_holder.exe")
      .modules.push_back(kSystemFile);

  this->installed = machine.Snapshot();
}

std::optional<std::uint32_t> DemoInstallation::Uninstall() {
  QozunProcess run(machine, kUninstaller,
                   u"\"" + std::u16string(kUninstaller) + u"\" " + kDefinition + u" /SILENT");
  return run.exitCode();
}

}  // namespace qoz::testing
