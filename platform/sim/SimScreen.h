// The simulated machine's screen for dialogs: its resolution, the installed fonts with the
// font mapper's substitutions, the text metrics, and what the user does to a dialog (the
// user's queue and the record of what was shown are SimUserActions).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace qoz::sim {

// An installed font family: the name GetTextFaceW reports for it, and the other names it can
// be asked for by (its names in other scripts, as "宋体" for SimSun).
struct SimFont {
  std::u16string name;
  std::vector<std::u16string> otherNames;
};

class SimFontTable {
 public:
  // A Windows with its Latin faces and the East Asian faces of its language packs.
  SimFontTable();

  void Install(std::u16string name, std::vector<std::u16string> otherNames = {});
  // Removes the family that answers to `name` (any of its names).
  void Remove(const std::u16string& name);
  // FontSubstitutes: a face name that the mapper replaces by another face.
  void Substitute(const std::u16string& from, const std::u16string& to);

  // The face the font mapper realises for a requested face: the family that answers to the
  // name, else the substitute's family, else the fallback face.
  std::u16string Realize(const std::u16string& face) const;

  std::u16string fallbackFace = u"Arial";  // what an unknown name gets

 private:
  const SimFont* Find(const std::u16string& face) const;

  std::vector<SimFont> fonts_;
  std::map<std::u16string, std::u16string> substitutes_;  // keyed by upper-cased name
};

// One thing the user at the screen does to a dialog.
struct SimDialogAction {
  enum class Kind {
    kEnter,       // presses Enter: the default button, or the focused one
    kCloseBox,    // clicks the close box
    kClick,       // clicks the button named `target` (control name or its shown text)
    kEndSession,  // Windows ends the dialog from outside
    kLook,        // the test looks at the machine while the dialog is up; nothing is pressed
  };
  Kind kind = Kind::kEnter;
  std::u16string target;
  std::function<void(const port::DialogSpec&)> look;  // kLook

  static SimDialogAction Enter() { return {Kind::kEnter, {}, {}}; }
  static SimDialogAction CloseBox() { return {Kind::kCloseBox, {}, {}}; }
  static SimDialogAction Click(std::u16string control) {
    return {Kind::kClick, std::move(control), {}};
  }
  static SimDialogAction EndSession() { return {Kind::kEndSession, {}, {}}; }
  static SimDialogAction Look(std::function<void(const port::DialogSpec&)> look) {
    return {Kind::kLook, {}, std::move(look)};
  }
};

// A dialog that a process showed, what the user did to it, the events the form saw, and what
// the program changed on it while it was up, one line each, in order:
//   <control>: text "<text>"    <control>: shown    <control>: hidden
//   window: shown               window: hidden
//   cursor: wait                cursor: arrow
struct SimDialog {
  std::uint32_t pid = 0;
  port::DialogSpec layout;  // as it was first shown
  std::vector<SimDialogAction> actions;
  std::vector<port::DialogEvent> events;
  std::vector<std::string> changes;

  // The control of that name; throws when the dialog has none.
  const port::ControlSpec& Control(const std::u16string& name) const;
};

struct SimScreen {
  int dpi = 96;
  SimFontTable fonts;
  // The text metrics of the simulated fonts: an average character is half the em wide (an
  // East Asian one a whole em), a line is 1.2 em high; lines wrap between words.
  int LineHeight(const port::FontSpec& font) const;
  int MeasureWrappedText(const port::FontSpec& font, const std::u16string& text, int widthPx) const;
};

}  // namespace qoz::sim
