// The key decoder: terminal bytes to PC key codes, whole and byte by byte.
#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

using namespace std::string_literals;

namespace {

// A click among the codes Decode gives: kClick, then its column and row.
constexpr int kClick = -1;

// Feeds `bytes` in one piece or one byte at a time, then lets the Esc wait
// run out; returns every code decoded, and the paste of each in `pastes`.
std::vector<int> Decode(KeyDecoder& decoder, std::string_view bytes, bool byte_by_byte,
                        std::vector<uint32_t>* pastes = nullptr) {
  // Grows by one entry for a plain key, two for an extended key (a 0, then its code) and three for
  // a click, so its length is not the number of keys pressed.
  std::vector<int> codes;
  // Empties the decoder's queue in order. It runs after each Feed and once more after Timeout,
  // because either of them can make keys ready.
  auto take = [&] {
    while (decoder.HasKey()) {
      // The paste number belongs to the key at the head of the queue, so it has to be read before
      // TakeKey removes that key. One number is stored per key taken: a click would add one number
      // but three codes, so the two lists line up only for input without clicks.
      if (pastes != nullptr) pastes->push_back(decoder.PasteOfNextKey());
      // Columns count from 1, so 0 is free to mean that the next key is no click. A click at
      // column 10, row 5 becomes kClick, 10, 5.
      if (decoder.ClickColumnOfNextKey() != 0) {
        codes.insert(codes.end(),
                     {kClick, decoder.ClickColumnOfNextKey(), decoder.ClickRowOfNextKey()});
        // The position has been read by now. One TakeKey removes the whole click and its return
        // value is not used; without this call the loop would see the same click forever.
        decoder.TakeKey();
        continue;
      }
      // An extended key passes here twice: Up is taken as 0 and then as 72, each with a HasKey
      // check of its own.
      codes.push_back(decoder.TakeKey());
    }
  };
  // Byte by byte, a sequence is cut at every possible place, as slow reads from a terminal could
  // cut it. The keys must come out the same as when it arrives whole.
  if (byte_by_byte) {
    for (char c : bytes) {
      // The explicit length of 1 lets a NUL byte through, where a C string would end at it. The
      // view covers only the loop's own copy of the byte, so it is good for this one pass.
      decoder.Feed(std::string_view(&c, 1));
      take();
    }
  } else {
    decoder.Feed(bytes);
    take();
  }
  // What is still undecided is settled here: a lone "\x1b" gives nothing until the wait ends and
  // then 27, and "\x1bO" becomes Alt+O, 0 and 24. A decoder that is not waiting gets no Timeout,
  // so calling Decode with no bytes just collects what earlier Feed calls left.
  if (decoder.Waiting()) decoder.Timeout();
  take();
  return codes;
}

// One row of the table: the bytes a terminal sends and the exact codes they must give, where an
// empty list means that the input types nothing.
struct Case {
  const char* what;
  // A std::string and not a C string, so that a row may hold a NUL (the Ctrl+Space row has two
  // bytes, NUL and 'a') or be put together from repeated characters, as the overlong sequences
  // are.
  std::string bytes;
  // Flat, in the form Decode returns: {0, 59, 0, 60} is two extended keys, F1 and F2, while {27,
  // 9} is two plain ones.
  std::vector<int> codes;
};

// The rows of one key protocol, or of one kind of input.
struct Group {
  // Becomes the last part of the test's name, so it must be unique among the groups and made of
  // letters and digits, with no spaces or punctuation; googletest refuses other names.
  const char* name;
  // Each row is decoded on its own, so the order of rows does not matter and a new one can go
  // anywhere in its group.
  std::vector<Case> cases;
};

// The modifier number in a sequence is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So
// "\x1b[1;5D" has 5 - 1 = 4, Ctrl, and gives 0, 115 in place of plain Left's 0, 75. In the 'u'
// forms the lock keys add 64 and 128: 69 - 1 = 64 + 4 is still Ctrl, and code 99 gives 3. A hex
// escape in a literal takes in every hex digit after it, which is why Alt+1 is written "\x1b\x31"
// and "\x18" stands in a literal apart from the "a" behind it.
const Group kGroups[] = {
    {"PlainKeys",
     {
         // Plain keys and the controls a terminal driver would otherwise eat.
         {"letter", "a", {'a'}},
         {"Backspace as DEL", "\x7f", {8}},
         {"Backspace as ^H", "\x08", {8}},
         {"Enter", "\r", {13}},
         {"^J stays 10", "\n", {10}},
         {"^C ^S ^Q ^Z ^\\ ^O ^V", "\x03\x13\x11\x1a\x1c\x0f\x16", {3, 19, 17, 26, 28, 15, 22}},
         {"Tab", "\t", {9}},
         {"Ctrl+Space sends NUL: dropped, never a false extended key", "\0a"s, {'a'}},
         {"paste arrives key by key", "Hi 5!", {'H', 'i', ' ', '5', '!'}},
     }},
    {"CsiWithParameters",
     {
         {"F1-F4 rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0, 59, 0, 60, 0, 61, 0, 62}},
         {"F1 as CSI P", "\x1b[P", {0, 59}},
         {"F5-F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {0, 63, 0, 64, 0, 65, 0, 66}},
         {"F9-F12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {0, 67, 0, 68, 0, 133, 0, 134}},
         {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
         {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0, 73, 0, 81, 0, 82, 0, 83}},
         {"Shift+Tab", "\x1b[Z", {0, 15}},
         {"Ctrl+arrows xterm",
          "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D",
          {0, 141, 0, 145, 0, 116, 0, 115}},
         {"Ctrl+Home, Ctrl+End", "\x1b[1;5H\x1b[1;5F", {0, 119, 0, 117}},
         {"Ctrl+PgUp, Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {0, 132, 0, 118}},
         {"Ctrl+Del, Alt+Ins", "\x1b[3;5~\x1b[2;3~", {0, 147, 0, 162}},
         {"Shift+F1, Ctrl+F5, Alt+F12", "\x1b[1;2P\x1b[15;5~\x1b[24;3~", {0, 84, 0, 98, 0, 140}},
         {"Alt+Up", "\x1b[1;3A", {0, 152}},
         {"Meta counts as Alt", "\x1b[1;9A", {0, 152}},
         {"Shift+Up is Up", "\x1b[1;2A", {0, 72}},
         {"a letter key with a first parameter other than 1: a report", "\x1b[2;5A", {}},
         {"a numbered key without its number", "\x1b[~", {}},
     }},
    {"Ss3",
     {
         {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
         {"arrows application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
         {"Ctrl+arrows old SS3 form", "\x1bO5D", {0, 115}},
         {"Shift+F1 old SS3 form", "\x1bO2P", {0, 84}},
         // The numeric keypad in application mode.
         {"keypad digits and Enter", "\x1bOp\x1bOy\x1bOM", {'0', '9', 13}},
         {"keypad signs", "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn", {'+', '-', '*', '/', '.'}},
         {"Alt+O: SS3 without a key", "\x1bO", {0, 24}},
         {"unknown SS3", "\x1bOZ", {}},
     }},
    {"LinuxConsole",
     {
         {"F1-F5 Linux console",
          "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
          {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
         {"past F5: no key", "\x1b[[Fx", {'x'}},
     }},
    {"RxvtShifted",
     {
         {"Ctrl+arrows rxvt", "\x1bOa\x1bOb\x1bOc\x1bOd", {0, 141, 0, 145, 0, 116, 0, 115}},
         {"rxvt Ctrl+Del", "\x1b[3^", {0, 147}},
         {"rxvt Ctrl+PgUp, Shift+Ins", "\x1b[5^\x1b[2$", {0, 132, 0, 82}},
         {"rxvt Ctrl+Shift+Del counts as Ctrl", "\x1b[3@", {0, 147}},
         {"rxvt Shift+Up is Up", "\x1b[a", {0, 72}},
         {"rxvt Shift+Down, Shift+Left", "\x1b[b\x1b[d", {0, 80, 0, 75}},
         {"rxvt modifier without a number", "\x1b[^", {}},
     }},
    {"AltPrefix",
     {
         // Alt with a letter or a digit.
         {"Alt+x", "\x1bx", {0, 45}},
         {"Alt+X", "\x1bX", {0, 45}},
         {"Alt+q, Alt+m", "\x1bq\x1bm", {0, 16, 0, 50}},
         {"Alt+1, Alt+5, Alt+0", "\x1b\x31\x1b\x35\x1b\x30", {0, 120, 0, 124, 0, 129}},
         {"Alt+- Alt+=", "\x1b-\x1b=", {0, 130, 0, 131}},
         {"Alt+Backspace, Alt+Enter", "\x1b\x7f\x1b\r", {0, 14, 0, 28}},
         {"Alt+Backspace as ^H", "\x1b\x08", {0, 14}},
         {"Alt+P: Esc P with nothing after it", "\x1bP", {0, 25}},
         {"Alt with a sign that has no PC code: dropped", "\x1b.", {}},
     }},
    {"LoneEsc",
     {
         {"lone Esc", "\x1b", {27}},
         {"two Esc", "\x1b\x1b", {27, 27}},
         {"Esc before a control", "\x1b\t", {27, 9}},
         {"Esc then a sequence is Alt with its key", "\x1b\x1b[A", {0, 152}},
         {"Esc before a non-ASCII character", "\x1b\xc3\xa9", {27, 130}},
     }},
    {"ProgressiveKeyboardProtocol",
     {
         // CSI code ; modifiers u, and xterm's CSI 27 ; modifiers ; code ~:
         // the codes the same keys give without them.
         {"Esc, whole at once: no wait", "\x1b[27u", {27}},
         {"Esc twice and a letter", "\x1b[27u\x1b[27ua", {27, 27, 'a'}},
         {"Ctrl+c is page-down, Ctrl+s and Ctrl+q arrive",
          "\x1b[99;5u\x1b[115;5u\x1b[113;5u",
          {3, 19, 17}},
         {"Ctrl+[ is Esc, Ctrl+? Backspace", "\x1b[91;5u\x1b[63;5u", {27, 8}},
         {"Ctrl+Space as typed without the protocol: nothing", "\x1b[32;5ua", {'a'}},
         {"Alt+x, Alt+Shift+x", "\x1b[120;3u\x1b[120;4u", {0, 45, 0, 45}},
         {"Alt+1, Alt as Meta", "\x1b[49;3u\x1b[49;33u", {0, 120, 0, 120}},
         {"Ctrl+Alt+x: the Alt key a PC gives, never Esc", "\x1b[120;7u", {0, 45}},
         {"Enter, Alt+Enter, Tab, Shift+Tab",
          "\x1b[13u\x1b[13;3u\x1b[9u\x1b[9;2u",
          {13, 0, 28, 9, 0, 15}},
         {"Backspace, Alt+Backspace", "\x1b[127u\x1b[127;3u", {8, 0, 14}},
         {"keypad digits and Enter", "\x1b[57399u\x1b[57408u\x1b[57414u", {'0', '9', 13}},
         {"keypad arrows, Ctrl+keypad Home",
          "\x1b[57417u\x1b[57420u\x1b[57423;5u",
          {0, 75, 0, 80, 0, 119}},
         {"a shifted letter reported with Shift", "\x1b[97;2u", {'A'}},
         {"a character of code page 437", "\x1b[233u", {130}},
         {"keys with no PC code: media, F13, a lone modifier",
          "\x1b[57428u\x1b[57376u\x1b[57441;2u",
          {}},
         {"lock modifiers change nothing", "\x1b[99;69u\x1b[99;133u", {3, 3}},
         {"xterm's modifyOtherKeys", "\x1b[27;5;99~\x1b[27;3;120~\x1b[27;1;27~", {3, 0, 45, 27}},
         {"modifyOtherKeys with Shift: Shift+Tab, Shift+a",
          "\x1b[27;2;9~\x1b[27;2;97~",
          {0, 15, 'A'}},
         {"the answer to the question is no key", "\x1b[?1u\x1b[?0ua", {'a'}},
         {"arrows and function keys keep their forms",
          "\x1b[A\x1b[1;5D\x1b[15~\x1b[P",
          {0, 72, 0, 115, 0, 63, 0, 59}},
         // Ctrl with digits and signs as xterm sends them without the protocol.
         {"Ctrl+2 NUL (dropped), Ctrl+6 RS, Ctrl+/ US",
          "\x1b[50;5u\x1b[54;5u\x1b[47;5ua",
          {30, 31, 'a'}},
         {"Ctrl+3 to Ctrl+5, Ctrl+7, Ctrl+8",
          "\x1b[51;5u\x1b[52;5u\x1b[53;5u\x1b[55;5u\x1b[56;5u",
          {27, 28, 29, 31, 8}},
         {"Ctrl+Shift+6 is Ctrl+^", "\x1b[54;6u", {30}},
         {"Ctrl with digits and signs that have no control code",
          "\x1b[49;5u\x1b[48;5u\x1b[45;5u\x1b[46;5u",
          {'1', '0', '-', '.'}},
         {"Ctrl+Alt with a digit, Ctrl+Alt+Shift with a letter",
          "\x1b[49;7u\x1b[97;8u",
          {0, 120, 0, 30}},
         {"Ctrl+Alt with a sign: no PC code, never Esc", "\x1b[47;7u\x1b[91;7u", {}},
         {"modifyOtherKeys: Ctrl+6, Ctrl+Alt+x", "\x1b[27;5;54~\x1b[27;7;120~", {30, 0, 45}},
         {"a modifier of 0 or past the protocol's: no key",
          "\x1b[98;0u\x1b[27;0u\x1b[98;257u\x1b[98;9999u\x1b[27;0;98~a",
          {'a'}},
     }},
    {"SeveralFormsOfOneKey",
     {
         {"Home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {0, 71, 0, 71, 0, 71, 0, 71}},
         {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0, 79, 0, 79, 0, 79, 0, 79}},
     }},
    {"UnknownSequences",
     {
         // Unknown and malformed sequences vanish whole.
         {"unknown CSI", "\x1b[1;2;3Xz", {'z'}},
         {"unknown numbered key", "\x1b[99~", {}},
         {"device attributes reply", "\x1b[?62;22c", {}},
         {"cursor position report", "\x1b[12;40R", {}},
         {"focus report", "\x1b[I\x1b[O", {}},
         {"SGR mouse report of the wheel", "\x1b[<64;10;5M", {}},
         {"old mouse report", "\x1b[M !!b", {'b'}},
         {"bracketed paste markers", "\x1b[200~ok\x1b[201~", {'o', 'k'}},
         {"unfinished CSI at the wait's end", "\x1b[1;5", {}},
         {"CSI alone at the wait's end", "\x1b[", {}},
         {"CSI cut short by a new sequence", "\x1b[1\x1b[B", {0, 80}},
         {"CSI cut short by a control", "\x1b[1\r", {13}},
         {"overlong CSI", "\x1b[" + std::string(200, '1') + "Ab", {'b'}},
     }},
    {"StringSequences",
     {
         // Operating-system commands, device-control strings and the other
         // strings never reach a field, nor does their terminator act as a key.
         {"OSC ended by BEL", "\x1b]0;pwn\aa", {'a'}},
         {"OSC ended by ST", "\x1b]0;pwn\x1b\\b", {'b'}},
         {"DCS", "\x1bPq abc\x1b\\z", {'z'}},
         {"APC", "\x1b_hidden\x1b\\", {}},
         {"PM", "\x1b^note\x1b\\", {}},
         {"SOS", "\x1bXtext\x1b\\", {}},
         {"Esc X with more at once: a string, not Alt+X", "\x1bXy", {}},
         {"controls inside a string are part of it", "\x1b]2;a\rb\x03\x7f\a", {}},
         {"BEL ends only an OSC", "\x1bPab\acd\x1b\\e", {'e'}},
         {"a string cut short by a key sequence", "\x1b]0;ti\x1b[A", {0, 72}},
         {"a string cut short by Alt+x", "\x1b_ab\x1bx", {0, 45}},
         {"unfinished at the wait's end", "\x1b]0;never ends", {}},
         {"unfinished with an Esc at the wait's end", "\x1bPabc\x1b", {}},
         {"CAN ends a string",
          "\x1b]0;t\x18"
          "a",
          {'a'}},
         {"SUB ends a string",
          "\x1bPab\x1a"
          "b",
          {'b'}},
         {"unfinished and long at the wait's end", "\x1b_" + std::string(5000, 'x'), {}},
     }},
    {"Utf8",
     {
         {"e acute", "\xc3\xa9", {130}},
         {"u diaeresis, one half", "\xc3\xbc\xc2\xbd", {129, 171}},
         {"box drawing", "\xe2\x94\x82", {179}},
         {"unmappable: dropped", "\xe2\x82\xac", {}},
         {"a glyph of a control code never becomes that code", "\xe2\x98\xba", {}},
         {"stray continuation byte", "\x80x", {'x'}},
         {"broken character", "\xc3y", {'y'}},
         {"overlong form", "\xc0\xaf\xe0\x80\xaf", {}},
         {"character cut short at the wait's end", "\xe2\x94", {}},
     }},
    {"PointerReports",
     {
         // SGR mouse reports: a press and a release of the main button on
         // one cell of the grid is a click; nothing else of them is a key.
         {"a click", "\x1b[<0;10;5M\x1b[<0;10;5m", {kClick, 10, 5}},
         {"clicks on the grid's corners",
          "\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<0;80;25M\x1b[<0;80;25m",
          {kClick, 1, 1, kClick, 80, 25}},
         {"between keys", "a\x1b[<0;3;4M\x1b[<0;3;4mb", {'a', kClick, 3, 4, 'b'}},
         {"released on another cell: a selection", "\x1b[<0;10;5M\x1b[<0;11;5m", {}},
         {"a release without a press", "\x1b[<0;10;5m", {}},
         {"the press alone", "\x1b[<0;10;5M", {}},
         {"a second click after a drag",
          "\x1b[<0;1;5M\x1b[<0;9;5m\x1b[<0;9;5M\x1b[<0;9;5m",
          {kClick, 9, 5}},
         {"other buttons, the wheel", "\x1b[<2;10;5M\x1b[<2;10;5m\x1b[<1;3;3M\x1b[<65;3;3M", {}},
         {"with Ctrl or Alt held", "\x1b[<16;10;5M\x1b[<16;10;5m\x1b[<8;10;5M\x1b[<8;10;5m", {}},
         {"a motion report", "\x1b[<32;10;5M", {}},
         {"off the grid", "\x1b[<0;81;5M\x1b[<0;81;5m\x1b[<0;10;26M\x1b[<0;10;26m", {}},
         {"cell 0", "\x1b[<0;0;5M\x1b[<0;0;5m", {}},
         {"huge numbers", "\x1b[<0;99999999999;5M\x1b[<0;99999999999;5mx", {'x'}},
         {"too few or too many numbers", "\x1b[<0;10M\x1b[<0;10m\x1b[<0;1;1;1M\x1b[<0;1;1;1m", {}},
         {"an overlong report",
          "\x1b[<0;" + std::string(100, '1') + ";5M\x1b[<0;" + std::string(100, '1') + ";5mz",
          {'z'}},
         {"cut short by a key", "\x1b[<0;10\x1b[A", {0, 72}},
         {"in a paste: the click still comes",
          "\x1b[200~\x1b[<0;2;2M\x1b[<0;2;2m\x1b[201~",
          {kClick, 2, 2}},
     }},
    {"EscBeforeASequence",
     {
         // rxvt's Alt: an Esc before the whole sequence of the key.
         {"Alt+Left", "\x1b\x1b[D", {0, 155}},
         {"Alt+Up, Alt+Down, Alt+Right",
          "\x1b\x1b[A\x1b\x1b[B\x1b\x1b[C",
          {0, 152, 0, 160, 0, 157}},
         {"Alt+F1, Alt+F5, Alt+F12",
          "\x1b\x1b[11~\x1b\x1b[15~\x1b\x1b[24~",
          {0, 104, 0, 108, 0, 140}},
         {"Alt+Home, Alt+End, Alt+PgUp, Alt+Del",
          "\x1b\x1b[7~\x1b\x1b[8~\x1b\x1b[5~\x1b\x1b[3~",
          {0, 151, 0, 159, 0, 153, 0, 163}},
         {"Alt with SS3 forms", "\x1b\x1bOP\x1b\x1bOD", {0, 104, 0, 155}},
         {"Alt+Shift+Up is Alt+Up", "\x1b\x1b[a", {0, 152}},
         {"Ctrl+Alt+Left: Ctrl wins", "\x1b\x1bOd", {0, 115}},
         {"Alt+F1 on the Linux console", "\x1b\x1b[[A", {0, 104}},
         {"Alt+keypad Enter", "\x1b\x1bOM", {0, 28}},
         {"Alt in both forms at once", "\x1b\x1b[1;3D", {0, 155}},
         {"Alt+Shift+Tab stays Shift+Tab", "\x1b\x1b[Z", {0, 15}},
         // An Esc before anything that is no key stands alone, as before a letter.
         {"Esc, Esc and a letter", "\x1b\x1bx", {27, 0, 45}},
         {"three Esc and a sequence", "\x1b\x1b\x1b[D", {27, 0, 155}},
         {"before a report", "\x1b\x1b[12;40Ra", {27, 'a'}},
         {"before an unknown numbered key", "\x1b\x1b[99~", {27}},
         {"before a paste", "\x1b\x1b[200~a\x1b[201~", {27, 'a'}},
         {"before a string", "\x1b\x1b]0;t\aa", {27, 'a'}},
         {"before an old mouse report", "\x1b\x1b[M !!b", {27, 'b'}},
         {"before Alt+O", "\x1b\x1bO", {27, 0, 24}},
         {"before a sequence unfinished at the wait's end", "\x1b\x1b[1;", {27}},
         {"before a sequence cut short by a control", "\x1b\x1b[1\r", {27, 13}},
         {"before an overlong sequence", "\x1b\x1b[" + std::string(200, '1') + "Ab", {27, 'b'}},
         {"before a click", "\x1b\x1b[<0;10;5M\x1b[<0;10;5m", {27, kClick, 10, 5}},
     }},
};

// Has no members of its own: the parameter is the whole group, and the decoder is made inside the
// test, so nothing is shared between cases.
class KeyProtocolTest : public ::testing::TestWithParam<Group> {};

TEST_P(KeyProtocolTest, DecodesEveryCaseWholeAndByteByByte) {
  for (const Case& c : GetParam().cases) {
    // Both ways must give the same codes, so one expected list per row serves for the two runs.
    for (bool byte_by_byte : {false, true}) {
      // A new decoder for every run, because a decoder remembers things between bytes: a button
      // press with no release yet, or a paste not ended, could otherwise change what the next row
      // gives.
      KeyDecoder decoder;
      // EXPECT and not ASSERT, so a failing row is reported by its text and the rows after it
      // still run.
      EXPECT_EQ(Decode(decoder, c.bytes, byte_by_byte), c.codes)
          << c.what << (byte_by_byte ? " (byte by byte)" : " (whole)");
      // Decode has already let the wait run out, so even a row that stops inside a sequence or a
      // string must leave nothing pending. A decoder still waiting here would hold up or swallow
      // the next key typed.
      EXPECT_FALSE(decoder.Waiting()) << c.what;
    }
  }
}

// Makes one test per group, named like
// KeyDecoderTest/KeyProtocolTest.DecodesEveryCaseWholeAndByteByByte/Ss3, so a single protocol can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(KeyDecoderTest, KeyProtocolTest, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group>& info) {
                           return std::string(info.param.name);
                         });

// A string is discarded to its terminator however long it is: a terminal's
// reply of some kilobytes (a clipboard in OSC 52, say) types nothing.
// The answer to CSI ? u says the terminal has the protocol, whole or
// split across reads; nothing else does.
TEST(KeyDecoderTest, TellsWhetherTheTerminalHasTheKeyboardProtocol) {
  struct Answer {
    const char* bytes;
    // Whether these bytes hold an answer of the form CSI ? number u.
    bool has;
  };
  // The form decides and not the number: 0 and even a missing number count as an answer. The false
  // rows each miss one part: "\x1b[?1;2c" ends in another letter, "\x1b[27u" is the Esc key
  // because it has no '?', and in the last row the 'u' belongs to a separate SS3 sequence.
  constexpr Answer kAnswers[] = {
      {"\x1b[?0u", true},  {"\x1b[?1u", true}, {"x\x1b[?31uy", true},        {"\x1b[?1;2c", false},
      {"\x1b[27u", false}, {"\x1b[?u", true},  {"\x1b[?2004h\x1bOu", false},
  };
  for (const Answer& answer : kAnswers) {
    for (bool byte_by_byte : {false, true}) {
      KeyDecoder decoder;
      // The codes are ignored here; only what the decoder learned on the way matters. In the row
      // with x and y around the answer those letters are ordinary keys.
      Decode(decoder, answer.bytes, byte_by_byte);
      EXPECT_EQ(decoder.TerminalHasKeyboardProtocol(), answer.has) << answer.bytes;
    }
  }
}

TEST(KeyDecoderTest, DiscardsAStringOfAnyLengthToItsTerminator) {
  struct Ending {
    const char* what;
    const char* bytes;
    // BEL closes only a string opened by "\x1b]"; inside the other kinds it is one more byte of
    // the text, so pairing it with them would leave the string open and the final 'x' swallowed.
    bool osc_only;
  };
  constexpr Ending kEndings[] = {
      {"ST", "\x1b\\", false}, {"BEL", "\a", true}, {"CAN", "\x18", false}, {"SUB", "\x1a", false}};
  // The five ways to open a string: OSC, DCS, APC, PM and SOS, in that order.
  constexpr const char* kIntroducers[] = {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"};
  // The lengths lie just below, at and just above 4096, and then well beyond it, so a limit on
  // stored bytes near that size would show as a changed result.
  for (size_t length : {4095u, 4096u, 4097u, 4111u, 70000u}) {
    for (const char* introducer : kIntroducers) {
      for (const Ending& ending : kEndings) {
        // The byte after Esc tells the kind of string, and ']' is OSC. BEL therefore runs with one
        // introducer and the other three endings with all five, 16 pairs for each length.
        if (ending.osc_only && introducer[1] != ']') continue;
        // The 'x' shows where the string ended. If the decoder gave up early, some of the Q's
        // would come out as keys; if it missed the terminator, the 'x' would be lost; if it took
        // only the Esc of ST, the backslash would be left over.
        const std::string bytes = introducer + std::string(length, 'Q') + ending.bytes + "x";
        for (bool byte_by_byte : {false, true}) {
          KeyDecoder decoder;
          EXPECT_EQ(Decode(decoder, bytes, byte_by_byte), std::vector<int>{'x'})
              << "Esc " << introducer[1] << ", " << length << " bytes, " << ending.what
              << (byte_by_byte ? " (byte by byte)" : " (whole)");
        }
      }
    }
  }
}

// Codes from a bracketed paste carry the number of their paste; typed ones 0.
TEST(KeyDecoderTest, MarksTheCodesOfEachBracketedPaste) {
  // The two lists run side by side: pastes[i] is the number of the paste that codes[i] came from.
  struct PasteCase {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
    // An extended key has two entries, since its 0 and its code are taken one after the other: Up
    // inside the first paste is {0, 72} with {1, 1}.
    std::vector<uint32_t> pastes;
  };
  // Numbers start at 1 and go up with each new paste, so two pastes in a row can be told apart: x
  // has 1, y has 2. A second start mark inside an open paste does not count. In the last row the
  // end mark does two things, cutting off the open string and closing the paste, so the b after it
  // has 0.
  const PasteCase kPastes[] = {
      {"typed around a paste", "a\x1b[200~bc\x1b[201~d", {'a', 'b', 'c', 'd'}, {0, 1, 1, 0}},
      {"two pastes", "\x1b[200~x\x1b[201~\x1b[200~y\x1b[201~", {'x', 'y'}, {1, 2}},
      {"an extended key in a paste", "\x1b[200~\x1b[A\x1b[201~", {0, 72}, {1, 1}},
      {"a paste not ended yet", "\x1b[200~ab", {'a', 'b'}, {1, 1}},
      {"an end without a start", "\x1b[201~a", {'a'}, {0}},
      {"a start inside a paste keeps it one", "\x1b[200~a\x1b[200~b\x1b[201~", {'a', 'b'}, {1, 1}},
      {"a string in a paste is swallowed", "\x1b[200~a\x1b]0;t\ab\x1b[201~", {'a', 'b'}, {1, 1}},
      {"the end mark ends a string left open", "\x1b[200~a\x1b]0;t\x1b[201~b", {'a', 'b'}, {1, 0}},
  };
  for (const PasteCase& c : kPastes) {
    for (bool byte_by_byte : {false, true}) {
      // The numbering belongs to the decoder, so each run needs a new one for its first paste to
      // be number 1.
      KeyDecoder decoder;
      std::vector<uint32_t> pastes;
      EXPECT_EQ(Decode(decoder, c.bytes, byte_by_byte, &pastes), c.codes) << c.what;
      // Compared apart from the codes, so a failure tells a wrong key from a right key with the
      // wrong paste.
      EXPECT_EQ(pastes, c.pastes) << c.what << (byte_by_byte ? " (byte by byte)" : " (whole)");
    }
  }
}

TEST(KeyDecoderTest, WaitsOnAPartialSequenceWithoutDecidingEarly) {
  KeyDecoder decoder;
  // Fed directly, because Decode would end the wait and turn this Esc into 27 before the rest of
  // the sequence arrives.
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("[1;");
  // The parameters have begun but no final letter has come, so the decoder may neither give a key
  // nor stop waiting.
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("5D");
  // The letter D completes the sequence, so no timeout is needed to get the key out.
  EXPECT_FALSE(decoder.Waiting());
  // No bytes are fed and nothing is pending, so this only empties the queue. Modifier 5 is Ctrl,
  // which makes the key Ctrl+Left, 115, and not Left, 75.
  EXPECT_EQ(Decode(decoder, "", false), (std::vector<int>{0, 115}));
}

TEST(KeyDecoderTest, TheTerminalsOwnSequencesComeFirst) {
  // Each pair is a sequence and the second code of its extended key. "\x1b[A" is given 80 on
  // purpose: the built-in meaning is 72, so the result shows which of the two is asked first.
  KeyDecoder decoder(KeySequences{{"\x1b[9~", 82}, {"\x1b[A", 80}});
  // "\x1b[B" is not in the list and still gives its usual 80: the terminal's own sequences are
  // added to the built-in ones and do not replace the whole set.
  EXPECT_EQ(Decode(decoder, "\x1b[9~\x1b[A\x1b[B", false), (std::vector<int>{0, 82, 0, 80, 0, 80}));
}

TEST(KeyDecoderTest, AnEscBeforeTheTerminalsOwnSequenceIsAlt) {
  KeyDecoder decoder(KeySequences{{"\x1b[9~", 82}});
  // The listed 82 turns into 162, the same code that "\x1b[2;3~" gives for Alt+Ins. The second
  // sequence has no Esc before it and gives 82 again, so Alt applies to one key only.
  EXPECT_EQ(Decode(decoder, "\x1b\x1b[9~\x1b[9~", false), (std::vector<int>{0, 162, 0, 82}));
}

// An Esc, then after the wait an Esc with a sequence: the first is Esc at
// once, the second makes Alt with the key.
TEST(KeyDecoderTest, TheWaitEndsALoneEscBeforeAnAltPrefix) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  // Stands for the pause after the first Esc. Fed without a pause, these bytes would give the same
  // codes in the end, but the first Esc would come out only later, so it is checked on its own
  // before more is fed.
  decoder.Timeout();
  EXPECT_EQ(Decode(decoder, "", false), (std::vector<int>{27}));
  decoder.Feed("\x1b");
  // The second Esc must start a new wait, since it may be a key by itself or the start of
  // something longer.
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed("\x1b[D");
  // Alt+Left, 155, with no further 27: the first Esc was already delivered and the second was used
  // up as the Alt prefix.
  EXPECT_EQ(Decode(decoder, "", false), (std::vector<int>{0, 155}));
}

TEST(KeyDecoderTest, ReadsLatin1WhenTheLocaleIsNotUtf8) {
  // The empty first argument means no sequences of the terminal's own; false turns UTF-8 off, so
  // each byte from 0x80 up is a whole character and not a part of one.
  KeyDecoder decoder({}, false);
  // 0xe9 is e acute, 130 in code page 437, and 0xfc is u diaeresis, 129. 0xa4 is the currency
  // sign, which that code page lacks, so it is dropped: three bytes give two codes.
  EXPECT_EQ(Decode(decoder, "\xe9\xfc\xa4", false), (std::vector<int>{130, 129}));
}

}   // namespace
