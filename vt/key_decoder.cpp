#include "vt/key_decoder.h"

#include <utility>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/screen_model.h"

namespace quarnelbrook::detail {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 64;   // longer CSI sequences are skipped to their end
constexpr uint8_t kBel = 7;
// CAN and SUB cancel whatever sequence or string is under way.
constexpr uint8_t kCan = 0x18, kSub = 0x1A;

// A byte a CSI or SS3 sequence can hold; any other is no part of one.
bool InSequence(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

// Modifier bits of the xterm parameter (parameter - 1), and rxvt's finals.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

uint8_t ScanCodeWithModifiers(PcKey key, int modifiers) {
  return ScanCodeOf(key, (modifiers & kShift) != 0, (modifiers & kCtrl) != 0,
                    (modifiers & (kAlt | kMeta)) != 0);
}

// CSI or SS3 with a letter final: arrows, Home/End, F1-F4.
PcKey KeyOfLetter(uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return kNoKey;
  }
}

// CSI number ~ (vt220, rxvt and the Linux console).
struct NumberedKey {
  int number;
  PcKey key;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, kHome}, {2, kIns}, {3, kDel}, {4, kEnd},  {5, kPgUp}, {6, kPgDn}, {7, kHome},
    {8, kEnd},  {11, kF1}, {12, kF2}, {13, kF3},  {14, kF4},  {15, kF5},  {17, kF6},
    {18, kF7},  {19, kF8}, {20, kF9}, {21, kF10}, {23, kF11}, {24, kF12},
};

PcKey KeyOfNumber(int number) {
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == number) return entry.key;
  }
  return kNoKey;
}

// The numeric keypad in application mode (SS3 and a letter) as the keys
// it is labelled with.
struct KeypadKey {
  uint8_t final;
  uint8_t code;
};
constexpr KeypadKey kKeypad[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'M', 13},  {'j', '*'},
    {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='},
};

// Splits "1;5" into numbers; a missing number is 1 (the default).
struct Parameters {
  int first = 1;
  int second = 1;
  int third = 1;
  int count = 0;
  bool plain = true;   // digits and ';' only
};

Parameters ParametersOf(std::string_view text) {
  Parameters p;
  int values[3] = {1, 1, 1};
  int index = 0;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999999) value = 9999999;   // past every code point
    } else if (c == ';') {
      if (index < 3) values[index] = value < 0 ? 1 : value;
      ++index;
      value = -1;
    } else {
      p.plain = false;
    }
  }
  if (index < 3) values[index] = value < 0 ? 1 : value;
  p.count = text.empty() ? 0 : index + 1;
  p.first = values[0];
  p.second = values[1];
  p.third = values[2];
  return p;
}

int ModifiersOf(const Parameters& p) {
  return p.count >= 2 ? p.second - 1 : 0;
}

// A finished CSI or SS3 sequence, taken apart by its grammar.
struct Sequence {
  uint8_t introducer;        // '[' for CSI, 'O' for SS3
  std::string_view middle;   // parameter and intermediate bytes
  uint8_t final;
  Parameters parameters;
};

// What a key protocol makes of a sequence: not one of its own, one it knows
// to give no key, or a key.
struct Reading {
  enum Kind : uint8_t {
    kNotMine,
    kNothing,
    kPlain,
    kExtended,
    kPasteStarts,
    kPasteEnds,
    kKeyboardAnswer,   // the terminal has the progressive keyboard protocol
    kPointerPress,     // the pointer's main button down on the cell column, row
    kPointerRelease,   // and up again
  };
  Kind kind = kNotMine;
  uint8_t code = 0;
  uint8_t column = 0;
  uint8_t row = 0;
};
constexpr Reading kNotMine{};
constexpr Reading kNothing{Reading::kNothing};
constexpr Reading Plain(uint8_t code) {
  return {Reading::kPlain, code};
}
constexpr Reading Extended(uint8_t scan_code) {
  return {Reading::kExtended, scan_code};
}
Reading ExtendedKey(PcKey key, int modifiers) {
  return key == kNoKey ? kNothing : Extended(ScanCodeWithModifiers(key, modifiers));
}

bool IsCsi(const Sequence& s) {
  return s.introducer == '[';
}

// Bracketed paste: the terminal puts CSI 200~ before pasted text and
// CSI 201~ after it.
Reading ReadPasteMark(const Sequence& s) {
  if (!IsCsi(s) || s.final != '~') return kNotMine;
  if (s.middle == "200") return {Reading::kPasteStarts};
  if (s.middle == "201") return {Reading::kPasteEnds};
  return kNotMine;
}

// The answer to the question about the progressive keyboard protocol:
// CSI ? flags u.
Reading ReadKeyboardAnswer(const Sequence& s) {
  if (!IsCsi(s) || s.final != 'u' || s.middle.empty() || s.middle[0] != '?') return kNotMine;
  return {Reading::kKeyboardAnswer};
}

// The Linux console's F1-F5: CSI [ A .. E.
Reading ReadLinuxConsoleKey(const Sequence& s) {
  if (!IsCsi(s) || s.middle != "[") return kNotMine;
  if (s.final < 'A' || s.final > 'E') return kNothing;
  return Extended(kScanCodes[kF1 + (s.final - 'A')].plain);
}

// Parameters other than digits and ';' (mouse reports, replies to queries):
// nothing a key sends.
Reading ReadPrivateForm(const Sequence& s) {
  return s.parameters.plain ? kNotMine : kNothing;
}

// SGR mouse reports: CSI < button ; column ; row, M for a press and m for
// a release. Only the main button without modifiers on a cell of the grid
// counts; every other report (other buttons, the wheel, a cell off the
// grid) is no key.
Reading ReadPointerReport(const Sequence& s) {
  if (!IsCsi(s) || (s.final != 'M' && s.final != 'm') || s.middle.empty() || s.middle[0] != '<') {
    return kNotMine;
  }
  const Parameters p = ParametersOf(s.middle.substr(1));
  if (!p.plain || p.count != 3 || p.first != 0) return kNothing;
  if (p.second < 1 || p.second > kScreenColumns || p.third < 1 || p.third > kScreenRows) {
    return kNothing;
  }
  return {s.final == 'M' ? Reading::kPointerPress : Reading::kPointerRelease, 0,
          static_cast<uint8_t>(p.second), static_cast<uint8_t>(p.third)};
}

// rxvt: Shift with an arrow as CSI a-d, Ctrl with an arrow as SS3 a-d, and
// Ctrl, Shift or both with a numbered key as the finals ^, $ and @.
Reading ReadRxvtKey(const Sequence& s) {
  if (s.final >= 'a' && s.final <= 'd') {
    const PcKey arrow = KeyOfLetter(static_cast<uint8_t>(s.final - 'a' + 'A'));
    if (!IsCsi(s)) return ExtendedKey(arrow, kCtrl);
    if (s.middle.empty()) return ExtendedKey(arrow, kShift);
    return kNotMine;
  }
  if (!IsCsi(s)) return kNotMine;
  int modifiers = 0;
  switch (s.final) {
    case '^':
      modifiers = kCtrl;
      break;
    case '$':
      modifiers = kShift;
      break;
    case '@':
      modifiers = kCtrl | kShift;
      break;
    default:
      return kNotMine;
  }
  if (s.parameters.count == 0) return kNothing;
  return ExtendedKey(KeyOfNumber(s.parameters.first), modifiers);
}

// rxvt ends Shift with a numbered key (CSI 2 $) with a byte the CSI grammar
// counts as an intermediate; after digits alone it ends the sequence.
bool EndsRxvtShiftedKey(std::string_view sequence) {
  if (sequence.size() < 4 || sequence.back() != '$') return false;
  const std::string_view digits = sequence.substr(2, sequence.size() - 3);
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// SS3: the keypad in application mode, the arrows, Home, End and F1-F4, with
// the modifier as a lone parameter in the older form.
Reading ReadSs3Key(const Sequence& s) {
  if (IsCsi(s)) return kNotMine;
  if (s.middle.empty()) {
    for (const KeypadKey& pad : kKeypad) {
      if (pad.final == s.final) return Plain(pad.code);
    }
  }
  const Parameters& p = s.parameters;
  return ExtendedKey(KeyOfLetter(s.final), p.count == 1 ? p.first - 1 : ModifiersOf(p));
}

// Alt with a key: Esc and then what the key sends alone.
Reading ReadAltKey(uint8_t byte) {
  if (byte == 127 || byte == 8) return Extended(14);   // Alt+Backspace
  if (byte == 13) return Extended(28);                 // Alt+Enter
  if (const uint8_t scan = AltScanCode(byte)) return Extended(scan);
  return kNothing;   // Alt with other printable characters has no PC code
}

// An extended key's scan code with Alt held as well; Ctrl wins over Alt, and
// a code of no key in the table (Shift+Tab, Alt already) stays as it is.
uint8_t WithAlt(uint8_t scan_code) {
  for (const ScanCodes& codes : kScanCodes) {
    if (scan_code == codes.plain || scan_code == codes.shift) return codes.alt;
  }
  return scan_code;
}

// Ctrl with a character as X sends it without the protocol: Space and '@'
// to '~' as their control codes, '2' as NUL, '3' to '7' as Esc to US, '8'
// and '?' as DEL, '/' as US; every other character as itself.
char32_t WithCtrl(char32_t ch) {
  if ((ch >= 0x40 && ch <= 0x7F) || ch == ' ') return ch & 0x1F;
  if (ch == '2') return 0;
  if (ch >= '3' && ch <= '7') return ch - '3' + kEsc;
  if (ch == '8' || ch == '?') return 127;
  if (ch == '/') return 0x1F;
  return ch;
}

// The progressive keyboard protocol's keypad, which it tells from the
// main keys by codes of its own.
struct ProtocolKey {
  int code;
  uint8_t plain;   // the character the key gives, or 0 and `key`
  PcKey key;
};
constexpr ProtocolKey kProtocolKeypad[] = {
    {57399, '0', kNoKey}, {57400, '1', kNoKey}, {57401, '2', kNoKey}, {57402, '3', kNoKey},
    {57403, '4', kNoKey}, {57404, '5', kNoKey}, {57405, '6', kNoKey}, {57406, '7', kNoKey},
    {57407, '8', kNoKey}, {57408, '9', kNoKey}, {57409, '.', kNoKey}, {57410, '/', kNoKey},
    {57411, '*', kNoKey}, {57412, '-', kNoKey}, {57413, '+', kNoKey}, {57414, 13, kNoKey},
    {57415, '=', kNoKey}, {57416, ',', kNoKey}, {57417, 0, kLeft},    {57418, 0, kRight},
    {57419, 0, kUp},      {57420, 0, kDown},    {57421, 0, kPgUp},    {57422, 0, kPgDn},
    {57423, 0, kHome},    {57424, 0, kEnd},     {57425, 0, kIns},     {57426, 0, kDel},
};

// The protocol's modifier parameter is 1 and eight flags: 0, or a value
// past them, is no key's.
bool InProtocolModifiers(int modifiers) {
  return modifiers >= 0 && modifiers <= 255;
}

// A key of the progressive keyboard protocol (CSI code ; modifiers u) or of
// xterm's modifyOtherKeys (CSI 27 ; modifiers ; code ~), read as the code
// the same key gives without them: Esc as Esc, Ctrl with a letter as its
// control code, Alt with a key as the Alt key, Ctrl+Alt with a letter as
// the Alt key that the PC gives and the program ignores.
Reading ReadProtocolKey(const Sequence& s) {
  if (!IsCsi(s) || !s.parameters.plain) return kNotMine;
  const Parameters& p = s.parameters;
  int code = 0;
  int modifiers = 0;
  if (s.final == 'u' && p.count >= 1) {
    code = p.first;
    modifiers = ModifiersOf(p);
  } else if (s.final == '~' && p.count == 3 && p.first == 27) {
    code = p.third;
    modifiers = p.second - 1;
  } else {
    return kNotMine;
  }
  if (!InProtocolModifiers(modifiers)) return kNothing;
  const bool shift = (modifiers & kShift) != 0;
  const bool alt = (modifiers & (kAlt | kMeta | 32)) != 0;   // 32: the protocol's Meta
  const bool ctrl = (modifiers & kCtrl) != 0;
  switch (code) {
    case 27:
      return Plain(27);
    case 13:
      return alt ? Extended(28) : Plain(13);
    case 9:
      return shift ? Extended(15) : Plain(9);
    case 8:
    case 127:
      return alt ? Extended(14) : Plain(8);
    default:
      break;
  }
  for (const ProtocolKey& pad : kProtocolKeypad) {
    if (pad.code == code)
      return pad.plain != 0 ? Plain(pad.plain) : ExtendedKey(pad.key, modifiers);
  }
  if (code < 32 || code >= 57344) return kNothing;   // the protocol's other keys: no PC code
  char32_t ch = static_cast<char32_t>(code);
  if (shift && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ctrl && alt) return ch < 0x80 ? ReadAltKey(static_cast<uint8_t>(ch)) : kNothing;
  if (ctrl) ch = WithCtrl(ch);
  if (ch >= 0x80) {
    const uint8_t pc = PcOfUnicode(ch);
    return pc == 0 || alt ? kNothing : Plain(pc);   // Alt has no code for these
  }
  const auto byte = static_cast<uint8_t>(ch);
  if (byte == 0) return kNothing;   // Ctrl+Space, as typed without the protocol
  if (alt) return ReadAltKey(byte);
  return Plain(byte == 127 ? 8 : byte);
}

// CSI with parameters (vt220 and xterm): a letter key as CSI 1;m letter,
// a numbered key as CSI n;m ~, Shift+Tab as CSI Z.
Reading ReadCsiKey(const Sequence& s) {
  if (!IsCsi(s)) return kNotMine;
  const Parameters& p = s.parameters;
  if (s.final == 'Z' && s.middle.empty()) return Extended(15);
  if (const PcKey key = KeyOfLetter(s.final); key != kNoKey) {
    if (p.first != 1 || p.count > 2) return kNothing;   // e.g. a cursor report: not a key
    return ExtendedKey(key, ModifiersOf(p));
  }
  if (s.final != '~' || p.count == 0) return kNothing;
  return ExtendedKey(KeyOfNumber(p.first), ModifiersOf(p));
}

// The protocols in the order they are asked; the first that knows a
// sequence reads it. A protocol more is a row more.
using Protocol = Reading (*)(const Sequence&);
constexpr Protocol kProtocols[] = {
    ReadPointerReport,   // ahead of ReadPrivateForm, which takes every other such form
    ReadPasteMark,     ReadKeyboardAnswer, ReadLinuxConsoleKey, ReadPrivateForm,
    ReadRxvtKey,       ReadSs3Key,         ReadProtocolKey,     ReadCsiKey,
};

}   // namespace

KeyDecoder::KeyDecoder(KeySequences terminal_keys, bool utf8)
    : terminal_keys_(std::move(terminal_keys)), utf8_(utf8) {}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) FeedByte(static_cast<uint8_t>(c));
}

uint8_t KeyDecoder::TakeKey() {
  const uint8_t code = keys_.front().code;
  keys_.pop_front();
  return code;
}

void KeyDecoder::EmitExtended(uint8_t scan_code) {
  Emit(0);
  Emit(scan_code);
}

void KeyDecoder::Timeout() {
  ReleaseAltPrefix();
  if (state_ == State::kEscape) {
    Emit(kEsc);
  } else if (state_ == State::kSs3 && sequence_.size() == 2) {
    EmitExtended(AltScanCode('O'));   // Alt+O: no SS3 key followed
  } else if (state_ == State::kStringOrAlt) {
    EmitExtended(AltScanCode(static_cast<uint8_t>(sequence_[1])));   // nothing followed
  }
  // Anything else unfinished is dropped whole.
  state_ = State::kGround;
  sequence_.clear();
}

void KeyDecoder::FeedByte(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      Escape(byte);
      break;
    case State::kCsi:
      Csi(byte);
      break;
    case State::kLinuxFunction:
      sequence_.push_back(static_cast<char>(byte));
      FinishSequence();
      break;
    case State::kSs3:
      Ss3(byte);
      break;
    case State::kMouse:
      if (--mouse_bytes_left_ == 0) state_ = State::kGround;
      break;
    case State::kStringOrAlt:
      StartString(static_cast<uint8_t>(sequence_[1]));
      String(byte);
      break;
    case State::kString:
      String(byte);
      break;
    case State::kStringEscape:
      StringEscape(byte);
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == kEsc) {
    BeginEscape();
  } else if (byte == 0) {
    // Ctrl+Space: a bare 0 would pass for the start of an extended key.
  } else if (byte == 127) {
    Emit(8);
  } else if (byte < 128) {
    Emit(byte);
  } else if (!utf8_) {
    if (const uint8_t code = PcOfUnicode(byte)) Emit(code);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8_length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    utf8_left_ = utf8_length_ - 1;
    utf8_value_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
    state_ = State::kUtf8;
  }
  // Other bytes of 128 and above cannot start a character: dropped.
}

void KeyDecoder::BeginEscape() {
  state_ = State::kEscape;
  sequence_.assign(1, static_cast<char>(kEsc));
}

// An Esc held before a sequence that is no key stood alone.
void KeyDecoder::ReleaseAltPrefix() {
  if (alt_prefix_) Emit(kEsc);
  alt_prefix_ = false;
}

// What came so far is dropped, and the byte read on its own.
void KeyDecoder::Reread(uint8_t byte) {
  ReleaseAltPrefix();
  state_ = State::kGround;
  sequence_.clear();
  Ground(byte);
}

void KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    Reread(byte);   // broken character: dropped
    return;
  }
  utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};   // shortest form check
  if (utf8_value_ < kLeast[utf8_length_]) return;
  if (const uint8_t code = PcOfUnicode(utf8_value_)) Emit(code);
}

void KeyDecoder::Escape(uint8_t byte) {
  // Esc Esc: Alt with the key the second starts (rxvt's form of Alt), if it
  // is one. Only the latest Esc is held, so Esc after Esc stays bounded.
  if (byte == kEsc) {
    if (alt_prefix_) Emit(kEsc);
    alt_prefix_ = true;
    return;
  }
  if (byte != '[' && byte != 'O') ReleaseAltPrefix();
  sequence_.push_back(static_cast<char>(byte));
  if (byte == '[') {
    state_ = State::kCsi;
    overlong_ = false;
    return;
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    return;
  }
  if (byte == ']' || byte == '_' || byte == '^') {   // OSC, APC, PM: Alt has no code for these
    StartString(byte);
    return;
  }
  if (byte == 'P' || byte == 'X') {   // DCS, SOS, or Alt+P, Alt+X alone
    state_ = State::kStringOrAlt;
    return;
  }
  state_ = State::kGround;
  if ((byte < 0x20 && byte != 8 && byte != 13) || byte >= 0x80) {
    // Esc followed by another control or a non-ASCII byte: the Esc stood alone.
    Emit(kEsc);
    Reread(byte);
    return;
  }
  const Reading alt = ReadAltKey(byte);
  if (alt.kind == Reading::kExtended) EmitExtended(alt.code);
}

void KeyDecoder::Csi(uint8_t byte) {
  if (!InSequence(byte)) {
    Reread(byte);
    return;
  }
  if (sequence_.size() < kMaxSequence) {
    sequence_.push_back(static_cast<char>(byte));
  } else {
    overlong_ = true;
  }
  if (byte < 0x40 && !EndsRxvtShiftedKey(sequence_)) return;   // parameters and intermediates
  if (sequence_.size() == 3 && byte == '[') {
    state_ = State::kLinuxFunction;   // ESC [ [ A .. E
    return;
  }
  if (sequence_.size() == 3 && byte == 'M') {
    state_ = State::kMouse;   // old mouse report: three raw bytes follow
    ReleaseAltPrefix();
    mouse_bytes_left_ = 3;
    sequence_.clear();
    return;
  }
  FinishSequence();
}

void KeyDecoder::Ss3(uint8_t byte) {
  if (!InSequence(byte)) {
    Reread(byte);
    return;
  }
  sequence_.push_back(static_cast<char>(byte));
  if (byte >= 0x40 || sequence_.size() >= kMaxSequence) FinishSequence();
}

// OSC, DCS, APC, PM and SOS run to ST (Esc and a backslash), CAN or SUB;
// OSC also to BEL. An Esc followed by anything else ends the string and
// starts a sequence, so a string that never ends cannot swallow the keys
// after it. Nothing of a string is kept, so a string of any length costs no
// memory, and it is discarded to its end however long it is: a part of it
// read as keys would type them into a field.
void KeyDecoder::StartString(uint8_t introducer) {
  state_ = State::kString;
  bell_ends_string_ = introducer == ']';
  sequence_.clear();
}

void KeyDecoder::String(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if ((byte == kBel && bell_ends_string_) || byte == kCan || byte == kSub) {
    state_ = State::kGround;
  }
}

void KeyDecoder::StringEscape(uint8_t byte) {
  if (byte == '\\') {
    state_ = State::kGround;
    return;
  }
  BeginEscape();
  Escape(byte);
}

void KeyDecoder::FinishSequence() {
  state_ = State::kGround;
  const std::string sequence = std::move(sequence_);
  sequence_.clear();
  const bool alt = std::exchange(alt_prefix_, false);
  if (overlong_) {
    overlong_ = false;
    if (alt) Emit(kEsc);
    return;
  }
  if (auto known = terminal_keys_.find(sequence); known != terminal_keys_.end()) {
    EmitExtended(alt ? WithAlt(known->second) : known->second);
    return;
  }
  const std::string_view middle = std::string_view(sequence).substr(2, sequence.size() - 3);
  const Sequence parts{static_cast<uint8_t>(sequence[1]), middle,
                       static_cast<uint8_t>(sequence.back()), ParametersOf(middle)};
  for (Protocol read : kProtocols) {
    Reading reading = read(parts);
    if (reading.kind == Reading::kNotMine) continue;
    if (alt && reading.kind == Reading::kPlain) {
      reading = ReadAltKey(reading.code);
    } else if (alt && reading.kind == Reading::kExtended) {
      reading = Extended(WithAlt(reading.code));
    } else if (alt) {
      Emit(kEsc);   // the Esc stood alone before a sequence that is no key
    }
    switch (reading.kind) {
      case Reading::kNotMine:
        continue;
      case Reading::kNothing:
        break;
      case Reading::kPlain:
        Emit(reading.code);
        break;
      case Reading::kExtended:
        EmitExtended(reading.code);
        break;
      case Reading::kKeyboardAnswer:
        keyboard_protocol_ = true;
        break;
      case Reading::kPasteStarts:
        if (paste_ == 0) paste_ = ++pastes_;
        break;
      case Reading::kPasteEnds:
        paste_ = 0;
        break;
      case Reading::kPointerPress:
        press_column_ = reading.column;
        press_row_ = reading.row;
        break;
      case Reading::kPointerRelease:
        // Moved to another cell while down: a selection, not a click.
        if (reading.column == press_column_ && reading.row == press_row_) {
          keys_.push_back({0, paste_, reading.column, reading.row});
        }
        press_column_ = 0;
        press_row_ = 0;
        break;
    }
    return;
  }
}

}   // namespace quarnelbrook::detail
