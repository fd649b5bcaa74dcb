// Turns the bytes a terminal sends for keys into PC key codes: a plain key
// as its character code, an extended key as 0 followed by its scan code.
// Each code says whether it came in a bracketed paste.
// Pure: no I/O and no clock. The caller reads bytes, feeds them in, and
// calls Timeout once no byte has come for kEscapeWaitMs while Waiting().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quarnelbrook::detail {

// How long a lone Esc is held back to tell it from the start of a sequence.
inline constexpr int kEscapeWaitMs = 25;

// Exact key sequences the terminal's description gives, to their scan codes.
// They take precedence over the built-in reading of the same bytes.
using KeySequences = std::map<std::string, uint8_t, std::less<>>;

class KeyDecoder {
 public:
  // `utf8` false reads bytes of 128 and above as Latin-1 characters.
  explicit KeyDecoder(KeySequences terminal_keys = {}, bool utf8 = true);

  void Feed(std::string_view bytes);

  // The wait is over: a pending Esc becomes the Esc key, an unfinished
  // sequence is dropped.
  void Timeout();

  // True while the bytes so far are the start of something longer.
  bool Waiting() const { return state_ != State::kGround; }

  bool HasKey() const { return !keys_.empty(); }
  uint8_t TakeKey();
  // Where the code TakeKey gives next came from: 0 when typed, else the
  // number of the bracketed paste it came in (1 for the first, 2 ...).
  uint32_t PasteOfNextKey() const { return keys_.front().paste; }
  // A click of the pointer's main button (SGR mouse reports: a press and a
  // release on one cell of the 80x25 grid) comes in place of a code: its
  // column and row, both 0 for a key. TakeKey takes it like a code.
  uint8_t ClickColumnOfNextKey() const { return keys_.front().click_column; }
  uint8_t ClickRowOfNextKey() const { return keys_.front().click_row; }

  // Whether the terminal answered the question about the progressive
  // keyboard protocol (CSI ? u): it has the protocol.
  bool TerminalHasKeyboardProtocol() const { return keyboard_protocol_; }

 private:
  enum class State {
    kGround,
    kEscape,
    kCsi,
    kLinuxFunction,
    kSs3,
    kMouse,
    kStringOrAlt,    // Esc P or Esc X: a string if more follows at once, else Alt
    kString,         // inside OSC, DCS, APC, PM or SOS
    kStringEscape,   // an Esc inside a string: its terminator, or a sequence
    kUtf8,
  };

  void FeedByte(uint8_t byte);
  void Ground(uint8_t byte);
  void BeginEscape();
  void Reread(uint8_t byte);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte);
  void Ss3(uint8_t byte);
  void StartString(uint8_t introducer);
  void String(uint8_t byte);
  void StringEscape(uint8_t byte);
  void Utf8(uint8_t byte);
  void FinishSequence();
  void Emit(uint8_t code) { keys_.push_back({code, paste_}); }
  void EmitExtended(uint8_t scan_code);
  void ReleaseAltPrefix();

  KeySequences terminal_keys_;
  bool utf8_;
  State state_ = State::kGround;
  std::string sequence_;    // the escape sequence so far, Esc included
  bool overlong_ = false;   // the sequence passed kMaxSequence and is being skipped
  int mouse_bytes_left_ = 0;
  bool bell_ends_string_ = false;   // OSC: BEL ends it as well as ST
  char32_t utf8_value_ = 0;
  int utf8_left_ = 0;
  int utf8_length_ = 0;
  bool keyboard_protocol_ = false;
  // An Esc came before this sequence: Alt, if the sequence is a key.
  bool alt_prefix_ = false;
  uint32_t paste_ = 0;         // the paste the bytes come in now, 0 outside one
  uint32_t pastes_ = 0;        // pastes begun so far
  uint8_t press_column_ = 0;   // where the main button went down, 0: it is up
  uint8_t press_row_ = 0;
  struct Code {
    uint8_t code;
    uint32_t paste;
    uint8_t click_column = 0;
    uint8_t click_row = 0;
  };
  std::deque<Code> keys_;
};

}   // namespace quarnelbrook::detail
