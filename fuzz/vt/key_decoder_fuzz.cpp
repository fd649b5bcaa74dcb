// The terminal key decoder on arbitrary bytes. Input: one byte of options
// (UTF-8 or Latin-1, whether the terminal describes keys of its own, the
// seed of the read sizes), then the bytes as the terminal sends them.
//
// Checked: the keys, and which paste each came in, do not depend on how the
// bytes are split into reads;
// every 0 is followed by a scan code; after the Esc wait nothing is pending
// and the next keys typed come through as themselves; bytes that are plain
// keys pass unchanged; a string sequence gives no key, whatever it holds
// and however long it is.
#include <string>
#include <string_view>
#include <vector>

#include "support/fuzz_support.h"
#include "vt/key_decoder.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Keys a terminal description may give, some agreeing with the built-in
// reading and some not, to exercise the table's precedence.
const KeySequences& TerminalKeys() {
  static const KeySequences keys = {
      {"\x1bOP", 59},  {"\x1b[11~", 59}, {"\x1b[A", 72},  {"\x1bOA", 72},
      {"\x1b[1~", 71}, {"\x1b[4~", 79},  {"\x1b[2J", 82}, {"\x1b[[E", 63},
  };
  return keys;
}

std::vector<uint8_t> Drain(KeyDecoder& decoder, std::vector<uint32_t>* pastes = nullptr) {
  std::vector<uint8_t> keys;
  while (decoder.HasKey()) {
    if (pastes != nullptr) pastes->push_back(decoder.PasteOfNextKey());
    keys.push_back(decoder.TakeKey());
  }
  return keys;
}

void CheckWellFormed(const std::vector<uint8_t>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) continue;
    FUZZ_CHECK(i + 1 < keys.size(), "a 0 without its scan code");
    FUZZ_CHECK(keys[i + 1] != 0, "an extended key with scan code 0");
    ++i;
  }
}

KeyDecoder MakeDecoder(uint8_t options) {
  return KeyDecoder((options & 2) ? TerminalKeys() : KeySequences{}, (options & 1) != 0);
}

// Longer than any reply a terminal sends for a query, and far longer than
// a single read.
constexpr size_t kLongString = 3 * 4096 + 100;

bool IsPlainKey(uint8_t byte) {
  return byte >= 1 && byte <= 126 && byte != 0x1B;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // All at once.
  KeyDecoder whole = MakeDecoder(options);
  whole.Feed(bytes);
  std::vector<uint32_t> pastes;
  std::vector<uint8_t> keys = Drain(whole, &pastes);
  const bool waiting = whole.Waiting();
  whole.Timeout();
  FUZZ_CHECK(!whole.Waiting(), "still waiting after the Esc wait");
  const std::vector<uint8_t> after_wait = Drain(whole, &pastes);
  keys.insert(keys.end(), after_wait.begin(), after_wait.end());
  FUZZ_CHECK(waiting || after_wait.empty(), "the wait gave keys though nothing was pending");
  CheckWellFormed(keys);

  // The same bytes in reads of 1 to 8 bytes.
  KeyDecoder split = MakeDecoder(options);
  std::vector<uint8_t> split_keys;
  std::vector<uint32_t> split_pastes;
  uint32_t seed = options | 0x100u;
  for (size_t at = 0; at < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = 1 + (seed >> 16) % 8;
    split.Feed(bytes.substr(at, n));
    at += n;
    const std::vector<uint8_t> got = Drain(split, &split_pastes);
    split_keys.insert(split_keys.end(), got.begin(), got.end());
  }
  split.Timeout();
  const std::vector<uint8_t> rest = Drain(split, &split_pastes);
  split_keys.insert(split_keys.end(), rest.begin(), rest.end());
  FUZZ_CHECK(split_keys == keys, "the keys depend on how the bytes were split into reads");
  FUZZ_CHECK(split_pastes == pastes, "the paste marks depend on how the bytes were split");

  // Whatever came before, the keys typed after the wait are read as
  // themselves: a letter, the Up arrow, and a lone Esc once the wait is over.
  whole.Feed("x\x1b[A\x1b");
  whole.Timeout();
  const std::vector<uint8_t> next = Drain(whole);
  FUZZ_CHECK((next == std::vector<uint8_t>{'x', 0, 72, 0x1B}),
             "keys after the wait were lost or changed");

  // Plain keys alone pass through unchanged.
  std::string plain;
  for (char c : bytes) {
    if (IsPlainKey(static_cast<uint8_t>(c))) plain.push_back(c);
  }
  KeyDecoder direct = MakeDecoder(options);
  direct.Feed(plain);
  FUZZ_CHECK(!direct.Waiting(), "plain keys left the decoder waiting");
  const std::vector<uint8_t> plain_keys = Drain(direct);
  FUZZ_CHECK(std::string(plain_keys.begin(), plain_keys.end()) == plain, "plain keys changed");

  // The bytes, repeated to many kilobytes, as the text of a string sequence
  // (the introducer and terminator chosen by the options), then a key; fed
  // in reads of the size the terminal backend makes.
  constexpr const char* kIntroducers[] = {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"};
  constexpr const char* kTerminators[] = {"\x1b\\", "\x18", "\x1a", "\a"};
  const char* introducer = kIntroducers[(options >> 2) % 5];
  const char* terminator = kTerminators[(options >> 5) % 4];
  if (terminator[0] == '\a' && introducer[1] != ']') {
    terminator = "\x1b\\";   // BEL ends an OSC only
  }
  std::string text;
  for (char c : bytes) {
    if (c != '\x1b' && c != '\a' && c != '\x18' && c != '\x1a') text.push_back(c);
  }
  std::string sequence = introducer;
  while (!text.empty() && sequence.size() < kLongString) sequence += text;
  sequence += terminator;
  sequence += "x";
  KeyDecoder strings = MakeDecoder(options);
  std::vector<uint8_t> string_keys;
  for (size_t at = 0; at < sequence.size(); at += 256) {
    strings.Feed(std::string_view(sequence).substr(at, 256));
    const std::vector<uint8_t> got = Drain(strings);
    string_keys.insert(string_keys.end(), got.begin(), got.end());
  }
  FUZZ_CHECK((string_keys == std::vector<uint8_t>{'x'}), "a string sequence gave keys");
  return 0;
}
