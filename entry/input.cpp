#include "entry/input.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/keys.h"
#include "platform/text.h"
#include "toolkit/charmap.h"
#include "toolkit/help_window.h"
#include "toolkit/key_rows.h"

namespace quirno {
namespace {

// Cursor shapes: a full block while inserting, a thin line while overwriting.
constexpr int kInsertStart = 0, kInsertEnd = 15;
constexpr int kLineScan = 7;

// Single-character exit keys: Enter and Escape.
int CharExitBit(unsigned char c) {
  if (c == 13) return 4;
  if (c == 27) return 5;
  return -1;
}

// Extended exit keys: Up, PgUp, Down, PgDn and F1..F10.
int ExtExitBit(std::uint8_t scan) {
  switch (static_cast<Scan>(scan)) {
    case Scan::Up:
      return 0;
    case Scan::PgUp:
      return 1;
    case Scan::Down:
      return 2;
    case Scan::PgDn:
      return 3;
    default:
      break;
  }
  if (scan >= Code(Scan::F1) && scan <= Code(Scan::F10)) return 6 + (scan - Code(Scan::F1));
  return -1;
}

int ExitCodeOfBit(int bit) {
  static constexpr std::array<int, 16> kCodes = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  return kCodes[static_cast<std::size_t>(bit)];
}

// The exit code when the mask lets this bit end the edit, else 0.
int ExitIfAllowed(std::int16_t exitMask, int bit) {
  if (bit < 0) return 0;
  return BitIsSet(exitMask, bit) ? ExitCodeOfBit(bit) : 0;
}

// Reads until a key arrives; mouse events are of no interest here.
InputEvent ReadKey(Toolkit& tk) { return tk.NextKey(); }

// Whether a key was typed as a character without a key of its own.
bool Typed(KeyPress k) { return IsKey(k.scan, Scan::Typed); }

void ShowCursor(Toolkit& tk, int row, int col, int start, int end) {
  Console& c = tk.console();
  c.SetCursorShape(start, end);
  c.SetCursorPos(row, col);
  c.SetCursorVisible(true);
}

void HideCursor(Toolkit& tk) { tk.console().SetCursorVisible(false); }

void Fit(std::string& s, int width) { s.resize(static_cast<std::size_t>(width), ' '); }

char ApplyCase(char ch, int caseMode, bool capsHeld) {
  if (caseMode == 1 || capsHeld) {
    ch = text::Upper(ch);
  } else if (caseMode == 2) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return ch;
}

// --- EditNumber helpers

constexpr FixedPoint Pow10(int n) {
  FixedPoint r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// The decimal text of a whole number without a leading blank ("-" counts).
std::string BareText(long long v) {
  std::string t = Toolkit::NumberText(v);
  if (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// The decimal text of scaled / 10^decimals as the number-to-text conversion
// writes it: a leading blank or minus, the whole part, and the decimals without
// trailing zeros (" .5" for one half).
std::string DecimalText(long long scaled, int decimals) {
  if (decimals == 0) return Toolkit::NumberText(scaled);
  const long long unit = Pow10(decimals);
  const bool negative = scaled < 0;
  const unsigned long long mag =
      negative ? 0ULL - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
  const unsigned long long whole = mag / static_cast<unsigned long long>(unit);
  unsigned long long frac = mag % static_cast<unsigned long long>(unit);
  std::string t(1, negative ? '-' : ' ');
  if (whole != 0 || frac == 0) t += std::to_string(whole);
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    t += "." + digits;
  }
  return t;
}

}  // namespace

namespace {

// One text field while it is edited: the value (always `width` long), the
// cursor, insert mode and the past-the-end flag.
class TextField {
 public:
  TextField(Toolkit& tk, const FieldOptions& o, std::string value)
      : tk_(tk), o_(o), width_(std::max(o.width, 1)), value_(std::move(value)) {
    std::replace(value_.begin(), value_.end(), '\0', ' ');
    Fit(value_, width_);
    entry_ = value_;
  }

  FieldResult Run() {
    const TextAttribute editAttr = Toolkit::MakeAttribute(o_.colors.editFg, o_.colors.editBg);
    while (exit_ == 0) {
      pastEnd_ = cursor_ > width_;
      cursor_ = std::clamp(cursor_, 1, width_);
      Fit(value_, width_);
      tk_.PrintAt(value_, o_.row, o_.col, editAttr);
      if (insert_) {
        ShowCursor(tk_, o_.row, o_.col + cursor_ - 1, kInsertStart, kInsertEnd);
      } else {
        ShowCursor(tk_, o_.row, o_.col + cursor_ - 1, kLineScan, kLineScan);
      }
      const InputEvent key = ReadKey(tk_);
      HideCursor(tk_);
      Handle(key);
    }
    Fit(value_, width_);
    tk_.PrintAt(value_, o_.row, o_.col, Toolkit::MakeAttribute(o_.colors.normalFg, o_.colors.normalBg));
    HideCursor(tk_);
    return {static_cast<Exit>(exit_), value_};
  }

  using Action = void (TextField::*)();
  static const KeyRow<Action> kKeys[];
  static std::span<const KeyRow<Action>> Keys();

 private:
  void Handle(const InputEvent& e) {
    const KeyPress key = pressed_ = e.key;
    if (Typed(key)) {
      // A character typed on the terminal without a key of its own: any code
      // page 437 character, the PC's symbols 1-31 too, never a control key;
      // those of the codes a caller's terminal acts on (♪ is CR) are refused, as the map refuses them.
      if (InsertableCharacter(key.ascii)) {
        TypeKey(key.ascii);
      } else {
        tk_.Beep();
      }
    } else if (o_.help != nullptr && SharedKey(tk_, Theme{}, e, *o_.help)) {
      // the help was shown; the edit goes on
    } else if (const KeyRow<Action>* row = FindKey(Keys(), key)) {
      (this->*row->action)();
    } else if (key.ascii != 0) {
      Character(key.ascii);
    } else {
      tk_.Beep();
    }
  }

  // F2 opens the character map and Shift+F2 types its last choice, unless F2 ends the edit.
  bool MapEnds() const { return BitIsSet(o_.exits.Mask(), ExtExitBit(Code(Scan::F2))) != 0; }
  void PickCharacter() {
    if (MapEnds()) return ExitKey();
    if (const auto c = ChooseCharacter(tk_, Theme{}, ErrorSignal::kBell)) TypeKey(*c);
  }
  void TypeLast() {
    if (MapEnds()) return tk_.Beep();
    TypeKey(tk_.LastCharacter());
  }
  void PasteKey() { Paste(tk_.console().TakePaste()); }
  void Refuse() { tk_.Beep(); }
  // An exit key: the edit ends when the options let it.
  void ExitKey() {
    const int bit = pressed_.ascii != 0 ? CharExitBit(pressed_.ascii) : ExtExitBit(pressed_.scan);
    exit_ = ExitIfAllowed(o_.exits.Mask(), bit);
  }
  void Backspace() {
    if (cursor_ > 1) {
      value_.erase(static_cast<std::size_t>(cursor_ - 2), 1);
      value_.push_back(' ');
      --cursor_;
    }
  }
  void Left() { --cursor_; }
  void Right() { ++cursor_; }
  void Home() { cursor_ = 1; }
  void End() {
    const auto last = value_.find_last_not_of(' ');
    cursor_ = last == std::string::npos ? 1 : static_cast<int>(last) + 2;
  }
  void SwitchInsert() { insert_ = !insert_; }
  void Delete() {
    value_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
    value_.push_back(' ');
  }
  void Centre() {
    const std::string text(text::StripBlanks(value_));
    const int front = text::HalfToEven(width_ - static_cast<int>(text.size()));
    value_ = std::string(static_cast<std::size_t>(front), ' ') + text;
    cursor_ = front + static_cast<int>(text.size());
  }
  void Clear() {
    value_.assign(static_cast<std::size_t>(width_), ' ');
    cursor_ = 1;
  }
  void LeftJustify() {
    const std::string text(text::StripBlanks(value_));
    value_ = text;
    cursor_ = static_cast<int>(text.size());
  }
  void RightJustify() {
    const std::string text(text::StripBlanks(value_));
    value_ = std::string(static_cast<std::size_t>(width_) - text.size(), ' ') + text;
    cursor_ = width_;
  }
  void Back() {  // to the value at entry
    value_ = entry_;
    cursor_ = 1;
  }

  // Types one character as the printable keys do; the cursor stops past the end.
  void Type(char ch) {
    const bool full = cursor_ > width_;
    cursor_ = std::min(cursor_, width_);
    const auto at = static_cast<std::size_t>(cursor_ - 1);
    if (insert_) {
      if (cursor_ == width_) {
        value_[at] = ch;
      } else {
        value_.insert(at, 1, ch);
        value_.pop_back();
      }
    } else if (!full && !pastEnd_) {
      value_[at] = ch;
    }
    pastEnd_ = false;
    ++cursor_;
  }

  void TypeKey(unsigned char c) {
    std::array<std::int16_t, 8> shiftKeys{};
    tk_.ReadShiftKeys(shiftKeys);
    Type(ApplyCase(static_cast<char>(c), static_cast<int>(o_.letterCase), shiftKeys[1] != 0));
  }

  // Up to the field's width; a line end ends it. One bell for what code page 437 could not show.
  void Paste(const PastedText& paste) {
    for (const char ch : paste.cp437) {
      if (ch == '\r' || cursor_ > width_) break;
      TypeKey(static_cast<unsigned char>(ch == '\t' ? ' ' : ch));
    }
    if (paste.dropped > 0) tk_.Beep();
  }

  // A character no row takes.
  void Character(unsigned char c) {
    if (c >= 32 && c <= 126) {
      TypeKey(c);
    } else if (c == 8 || c == 127) {
      Backspace();
    } else if (CharExitBit(c) >= 0) {
      exit_ = ExitIfAllowed(o_.exits.Mask(), CharExitBit(c));
    } else {
      tk_.Beep();
    }
  }

  Toolkit& tk_;
  const FieldOptions& o_;
  const int width_;
  std::string value_;
  std::string entry_;
  int cursor_ = 1;
  bool insert_ = false;  // the editor starts in overwrite mode
  bool pastEnd_ = false;
  int exit_ = 0;
  KeyPress pressed_{};  // the key being handled
};

// The text field's keys, each with its line of F1's help (a row without one
// shares the line above it). The exit keys end the edit only where the
// options let them; F1 shows the help when there is one (Handle).
const KeyRow<TextField::Action> TextField::kKeys[] = {
    {keys::Ext(Scan::Up), &TextField::ExitKey, "Up, Down, Enter   the previous or the next field"},
    {keys::Ext(Scan::Down), &TextField::ExitKey, ""},
    {keys::kEnter, &TextField::ExitKey, ""},
    {keys::Ext(Scan::PgUp), &TextField::ExitKey, ""},
    {keys::Ext(Scan::PgDn), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F10), &TextField::ExitKey, "F10               leave and save;  Escape: leave without saving"},
    {keys::kEscape, &TextField::ExitKey, ""},
    {keys::Ext(Scan::F1), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F3), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F4), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F5), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F6), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F7), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F8), &TextField::ExitKey, ""},
    {keys::Ext(Scan::F9), &TextField::ExitKey, ""},
    {keys::Ext(Scan::Left), &TextField::Left, "Left, Right       move;  Home, End: start and end of the text"},
    {keys::Ext(Scan::Right), &TextField::Right, ""},
    {keys::Ext(Scan::Home), &TextField::Home, ""},
    {keys::Ext(Scan::End), &TextField::End, ""},
    {keys::Ext(Scan::Ins), &TextField::SwitchInsert,
     "Ins               insert or overwrite (the cursor is a block while inserting)"},
    {keys::kBackspace, &TextField::Backspace, "Backspace, Del    delete before or at the cursor"},
    {keys::Ext(Scan::Del), &TextField::Delete, ""},
    {keys::Alt('c'), &TextField::Centre, "Alt+C  centre     Alt+L  left-justify     Alt+R  right-justify"},
    {keys::Alt('l'), &TextField::LeftJustify, ""},
    {keys::Alt('r'), &TextField::RightJustify, ""},
    {keys::Alt('d'), &TextField::Clear, "Alt+D  clear      Alt+B  back to the text the field had"},
    {keys::Alt('b'), &TextField::Back, ""},
    {keys::Ext(Scan::F2), &TextField::PickCharacter,
     "F2                the character map;  Shift+F2: its last character again"},
    {keys::Ext(Scan::ShiftF2), &TextField::TypeLast, ""},
    // What today's terminals add: a character code page 437 lacks, a paste.
    {keys::Ext(Scan::Unmappable), &TextField::Refuse, ""},
    {keys::Ext(Scan::Paste), &TextField::PasteKey, ""},
};
std::span<const KeyRow<TextField::Action>> TextField::Keys() { return kKeys; }

// One number field while it is edited: the value as a count of its last
// decimal place (typed in from the right), the count at entry, the exit code.
class NumberField {
 public:
  NumberField(Toolkit& tk, const NumberOptions& o, FixedPoint value)
      : tk_(tk),
        o_(o),
        // Four decimal places are all the number type holds.
        decimals_(std::clamp(o.decimals, 0, 4)),
        width_(std::max(o.width, decimals_ > 0 ? decimals_ + 2 : 1)),
        // The longest text a scaled value may have. Kept within 15 characters, so
        // that a count of ten-thousandths never leaves 64 bits.
        maxLength_(std::min(decimals_ > 0 ? width_ - 1 : width_, 14)),
        // One unit of the last decimal place, in ten-thousandths.
        unit_(Pow10(4 - decimals_)) {
    if (decimals_ == 0) {
      mask_.assign(static_cast<std::size_t>(width_), '#');
    } else {
      mask_.assign(static_cast<std::size_t>(width_ - decimals_ - 1), '#');
      mask_ += '.';
      mask_.append(static_cast<std::size_t>(decimals_), '#');
    }
    // Round half up to the last place, then keep only what the field can show.
    FixedPoint v = value + unit_ / 2;
    long long units = v / unit_;
    if (v % unit_ != 0 && v < 0) --units;
    std::string t = BareText(units);
    if (static_cast<int>(t.size()) > maxLength_) t = t.substr(t.size() - static_cast<std::size_t>(maxLength_));
    scaled_ = t == "-" ? 0 : std::stoll(t);
    entry_ = scaled_;
  }

  NumberResult Run() {
    const TextAttribute editAttr = Toolkit::MakeAttribute(o_.colors.editFg, o_.colors.editBg);
    while (exit_ == 0) {
      tk_.PrintNumberAt(o_.row, o_.col, DecimalText(scaled_, decimals_), mask_, editAttr, ' ');
      ShowCursor(tk_, o_.row, o_.col + width_ - 1, kLineScan, kLineScan);
      const InputEvent key = ReadKey(tk_);
      HideCursor(tk_);
      Handle(key);
      // The range is checked on Enter only; the other exit keys leave with any value.
      if (exit_ == static_cast<int>(Exit::Enter) && (Value() > o_.maximum || Value() < o_.minimum)) {
        exit_ = 0;
        tk_.Beep();
      }
    }
    tk_.PrintNumberAt(o_.row, o_.col, DecimalText(scaled_, decimals_), mask_,
                      Toolkit::MakeAttribute(o_.colors.normalFg, o_.colors.normalBg), ' ');
    HideCursor(tk_);
    return {static_cast<Exit>(exit_), Value()};
  }

 private:
  FixedPoint Value() const { return static_cast<FixedPoint>(scaled_) * unit_; }
  // The length of the scaled value's text, a minus sign counted.
  int Length() const { return static_cast<int>(BareText(scaled_).size()); }

  void Handle(const InputEvent& e) {
    const KeyPress key = pressed_ = e.key;
    if (Typed(key)) {
      tk_.Beep();  // a number takes digits only: a typed symbol (♪ is code 13, not Enter) is refused
    } else if (o_.help != nullptr && SharedKey(tk_, Theme{}, e, *o_.help)) {
      // the help was shown; the edit goes on
    } else if (const KeyRow<Action>* row = FindKey(Keys(), key)) {
      (this->*row->action)();
    } else if (key.ascii != 0) {
      Character(key.ascii);
    } else {
      tk_.Beep();
    }
  }

  // A character no row takes.
  void Character(unsigned char c) {
    if (c >= '0' && c <= '9') {
      Digit(c - '0');
    } else if (c == '-') {
      ChangeSign();
    } else if (c == '.') {
      Point();
    } else if (c == 8 || c == 127) {
      RemoveDigit();
    } else if (CharExitBit(c) >= 0) {
      exit_ = ExitIfAllowed(o_.exits.Mask(), CharExitBit(c));
    }
  }

  void ExitKey() {
    const int bit = pressed_.ascii != 0 ? CharExitBit(pressed_.ascii) : ExtExitBit(pressed_.scan);
    exit_ = ExitIfAllowed(o_.exits.Mask(), bit);
  }
  void Back() { scaled_ = entry_; }  // to the number at entry
  void Zero() { scaled_ = 0; }
  void RefusePaste() {  // a number takes digits only
    tk_.console().TakePaste();
    tk_.Beep();
  }

  // Appended on the right while there is room; a field of one digit takes each digit as the value.
  void Digit(int digit) {
    if (maxLength_ == 1) {
      scaled_ = digit;
    } else if (scaled_ == 0 || Length() < maxLength_) {
      scaled_ = scaled_ < 0 ? scaled_ * 10 - digit : scaled_ * 10 + digit;
    }
  }

  // A positive number turns negative only while its text with the minus still fits the field.
  void ChangeSign() {
    if (scaled_ < 0 || static_cast<int>(Toolkit::NumberText(scaled_).size()) < width_) scaled_ = -scaled_;
  }

  // The digits typed so far become the whole part, when the decimals still fit.
  void Point() {
    const int length = Length();
    if (decimals_ > 0 &&
        ((scaled_ >= 0 && length + decimals_ <= maxLength_) || (scaled_ < 0 && length + decimals_ < maxLength_))) {
      scaled_ *= Pow10(decimals_);
    }
  }

  void RemoveDigit() { scaled_ /= 10; }

  Toolkit& tk_;
  const NumberOptions& o_;
  const int decimals_;
  const int width_;
  const int maxLength_;
  const FixedPoint unit_;
  std::string mask_;
  long long scaled_ = 0;
  long long entry_ = 0;
  int exit_ = 0;
  KeyPress pressed_{};  // the key being handled

 public:
  using Action = void (NumberField::*)();
  static const KeyRow<Action> kKeys[];
  static std::span<const KeyRow<Action>> Keys();
};

// The number field's keys, as the text field's; digits, "-" and "." are
// characters no row takes (Character).
const KeyRow<NumberField::Action> NumberField::kKeys[] = {
    {keys::Ext(Scan::Up), &NumberField::ExitKey, "Up, Down, Enter   the previous or the next field"},
    {keys::Ext(Scan::Down), &NumberField::ExitKey, ""},
    {keys::kEnter, &NumberField::ExitKey, ""},
    {keys::Ext(Scan::PgUp), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::PgDn), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F10), &NumberField::ExitKey, "F10               leave and save;  Escape: leave without saving"},
    {keys::kEscape, &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F1), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F2), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F3), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F4), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F5), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F6), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F8), &NumberField::ExitKey, ""},
    {keys::Ext(Scan::F9), &NumberField::ExitKey, ""},
    {keys::kBackspace, &NumberField::RemoveDigit, "Backspace, Del    remove the last digit"},
    {keys::Ext(Scan::Del), &NumberField::RemoveDigit, ""},
    {keys::Ext(Scan::Left), &NumberField::RemoveDigit, ""},
    {keys::Alt('d'), &NumberField::Zero, "Alt+D, F7         zero         Alt+R  back to the number the field had"},
    {keys::Ext(Scan::F7), &NumberField::Zero, ""},
    {keys::Alt('r'), &NumberField::Back, ""},
    {keys::Ext(Scan::Paste), &NumberField::RefusePaste, ""},
};
std::span<const KeyRow<NumberField::Action>> NumberField::Keys() { return kKeys; }

}  // namespace

namespace {
const KeyHelp kTextFieldKeyHelp{"Field keys", TextField::Keys()};
}  // namespace
const HelpText kTextFieldHelp = kTextFieldKeyHelp;

// What no key row says: the characters a number takes.
namespace {
constexpr std::string_view kNumberNotes[] = {"0-9               add a digit;  -  change the sign"};
const KeyHelp kNumberFieldKeyHelp{"Number keys", NumberField::Keys(), kNumberNotes};
}  // namespace
const HelpText kNumberFieldHelp = kNumberFieldKeyHelp;

std::vector<std::string> TextFieldKeys() { return KeyNames(TextField::Keys()); }
std::vector<std::string> NumberFieldKeys() { return KeyNames(NumberField::Keys()); }

FieldResult EditField(Toolkit& tk, const FieldOptions& o, std::string value) {
  return TextField(tk, o, std::move(value)).Run();
}

NumberResult EditNumber(Toolkit& tk, const NumberOptions& o, FixedPoint value) {
  return NumberField(tk, o, value).Run();
}

std::int16_t BitIsSet(std::int16_t word, int bit) {
  const unsigned m = 1u << std::clamp(bit, 0, 15);
  return (static_cast<std::uint16_t>(word) & m) == m ? -1 : 0;
}

std::int16_t SetBit(std::int16_t word, int bit) {
  const unsigned m = 1u << std::clamp(bit, 0, 15);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) | m);
}

std::int16_t ClearBit(std::int16_t word, int bit) {
  const unsigned m = 1u << std::clamp(bit, 0, 15);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) & ~m);
}

}  // namespace quirno
