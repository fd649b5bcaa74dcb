// The date field driven by key scripts: what it shows, where the cursor
// waits, what it stores, where FieldNo goes, and what it says and sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "datelib/calendar.h"
#include "datelib/date_field.h"
#include "datelib/date_text.h"
#include "datelib/internal/calendar_internal.h"
#include "screenlib/navigation.h"
#include "tests/datelib/date_matchers.h"
#include "tests/screenlib/screenlib_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// Passes everything to the fixture's virtual backend, and notes each text
// that appears on the error line while a key is awaited.
class MessageRecorder : public ConsoleBackend {
 public:
  // The recorder keeps only a reference, so the inner backend must outlive it. In DateFieldTest it
  // does: backend_ comes from the base class, which is built before the members of the derived
  // class and destroyed after them.
  explicit MessageRecorder(VirtualBackend& inner) : inner_(inner) {}
  std::vector<std::string> messages;

  void Start() override { inner_.Start(); }
  void Stop(const ScreenModel& last) override { inner_.Stop(last); }
  uint8_t VideoMode() override { return inner_.VideoMode(); }
  void Show(const ScreenModel& screen) override { inner_.Show(screen); }
  bool KeyWaiting() override { return inner_.KeyWaiting(); }
  // A message counts only if it stands on row 23 when a key is asked for, which is when a user
  // could read it. It is noted before the call goes on to inner_, because that call throws once
  // the script is empty and the text would then be lost.
  HostKey ReadKey() override {
    std::string line = Shown().RowText(23);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased. The next erase then works on an empty string, which is allowed.
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, line.find_first_not_of(' '));
    // Several reads under one standing message note it once. The same text is noted again only if
    // a read in between saw the row blank or different, as in "INVALID MONTH|INVALID MONTH" for
    // two refusals.
    if (!line.empty() && line != last_line_) messages.push_back(line);
    // Stored even when blank, since a blank row between two equal messages is what makes the
    // second one count.
    last_line_ = line;
    return inner_.ReadKey();
  }
  void Bell() override { inner_.Bell(); }
  void StartTone(uint16_t hz) override { inner_.StartTone(hz); }
  void StopTone() override { inner_.StopTone(); }
  void Delay(uint16_t ms) override { inner_.Delay(ms); }
  SystemDate Today() override { return inner_.Today(); }
  detail::RecordFilePrimitives& RecordFiles() override { return inner_.RecordFiles(); }
  bool ReachesScreen(ReportStream stream) override { return inner_.ReachesScreen(stream); }
  void WriteReport(ReportStream stream, std::string_view line) override {
    inner_.WriteReport(stream, line);
  }
  [[noreturn]] void Exit(int code) override {
    inner_.Exit(code);   // throws ProgramExit
    // Keeps the [[noreturn]] promise even if the inner call should come back; returning from such
    // a function is undefined behaviour.
    std::abort();
  }

 private:
  VirtualBackend& inner_;
  std::string last_line_;
};

// The ten cells of the field take columns 20 to 29, so a cursor behind a full field stands on
// column 30.
constexpr uint8_t kColumn = 20, kRow = 5;
// With 2 as the start, a step forward gives 3 and a step back gives 1, so both differ from a field
// that stays open.
constexpr int16_t kThisField = 2;

// Keys typed by a test go into backend_, and EditDate reads them through recorder_, which passes
// them on. Clicks, bells and the keys left are therefore still asked of backend_, while message
// texts come from the recorder.
class DateFieldTest : public ScreenlibTest {
 protected:
  void SetUp() override {
    ScreenlibTest::SetUp();
    // Comes after the base SetUp so that the recorder is the backend in force, whatever was chosen
    // before.
    UseBackend(&recorder_);
    ResetConsole();
  }

  // A fresh screen, script and record, for cases run in a loop.
  void ResetConsole() override {
    ScreenlibTest::ResetConsole();
    // last_line_ needs no clearing here: the first key read on the fresh screen finds row 23 blank
    // and empties it.
    recorder_.messages.clear();
    // FieldNo outlives a call of EditDate, so without this a case would start from the 3 or the
    // mark that the case before it left.
    FieldNo = kThisField;
  }

  // Joins the texts with "|" in the order they appeared, so one string compares both their number
  // and their order; no message gives "".
  std::string Messages() const {
    std::string joined;
    for (const std::string& m : recorder_.messages) joined += (joined.empty() ? "" : "|") + m;
    return joined;
  }

  static std::string Field() { return TextAt(kColumn, kRow, 10); }

  MessageRecorder recorder_{backend_};
};

template <typename Case>
std::string NameOf(const Case& c) {
  return c.name;
}

// Appending a string_view copies its full length, so a view of an extended key keeps its leading
// NUL. A part given as a plain literal ends at its first NUL.
std::string Keys(std::initializer_list<std::string_view> parts) {
  std::string keys;
  for (std::string_view part : parts) keys += part;
  return keys;
}

// Scripts that end the field: what the field shows and holds on return.
struct EndCase {
  const char* name;
  DateRec start;
  // Has to end exactly with the key that leaves the field: a shorter script throws
  // ScriptExhausted, and a longer one fails the KeysLeft check.
  std::string keys;
  const char* shown;
  DateRec value;
  // The value of FieldNo on return: 3 after going forward, 1 after going back, or one of the marks
  // for page up and Esc.
  int16_t field_no;
  int clicks;
  const char* messages;
};

TEST_F(DateFieldTest, LeavingTheFieldStoresTheDateOrRefusesIt) {
  // Turned into std::string so that they can be joined to literals with +.
  const std::string pgdn(keys::kPgDn), up(keys::kUp), pgup(keys::kPgUp), home(keys::kHome),
      end(keys::kEnd), right(keys::kRight), del(keys::kDel);
  // Some literals are split because a hex escape takes every hex digit after it: "\x09" followed
  // by "225" in one literal would be a single escape. After a refusal one key ends the message
  // pause, so "\r\x1b\x1b" is refusal, pause, leave. In "29 February 1900" the blank ends the
  // pause, five Backspaces take 1900 and the 9, and 8 makes 02/28 without a year, hence 2000. The
  // year -999 counts as below 80 and gets 2000 added, which gives 1001.
  const EndCase kCases[] = {
      {"slashes come by themselves", NullDate, "122590\r", "12/25/1990", D(1990, 12, 25), 3, 0, ""},
      {"blanks, not zeros, on return", NullDate, "010505\r", " 1/ 5/2005", D(2005, 1, 5), 3, 0, ""},
      {"79 is this century", NullDate, "010179\r", " 1/ 1/2079", D(2079, 1, 1), 3, 0, ""},
      {"80 is the last one", NullDate, "010180\r", " 1/ 1/1980", D(1980, 1, 1), 3, 0, ""},
      {"three digits are taken as typed", NullDate, "0101199\r", " 1/ 1/ 199", D(199, 1, 1), 3, 0,
       ""},
      {"four digits", NullDate, "01011563\r", " 1/ 1/1563", D(1563, 1, 1), 3, 0, ""},
      {"0085 is still 1985", NullDate, "01010085\r", " 1/ 1/1985", D(1985, 1, 1), 3, 0, ""},
      {"one year digit", NullDate, "12255\r", "12/25/2005", D(2005, 12, 25), 3, 0, ""},
      {"no year is 2000", NullDate, "1225\r", "12/25/2000", D(2000, 12, 25), 3, 0, ""},
      {"Down goes on too", NullDate, "1225" + std::string(keys::kDown), "12/25/2000",
       D(2000, 12, 25), 3, 0, ""},
      {"leap day of 2000", NullDate, "02292000\r", " 2/29/2000", D(2000, 2, 29), 3, 0, ""},
      {"leap day of 1992", NullDate, "02291992\r", " 2/29/1992", D(1992, 2, 29), 3, 0, ""},
      {"empty field is no date", NullDate, "\r", "MM/DD/YYYY", NullDate, 3, 0, ""},
      {"all zeros are no date", NullDate, "00000000\r", "MM/DD/YYYY", NullDate, 3, 0, ""},
      {"short zeros are no date", NullDate, "000000\r", "MM/DD/YYYY", NullDate, 3, 0, ""},
      {"a valid date left by Esc is kept", NullDate, "070490\x1b", " 7/ 4/1990", D(1990, 7, 4),
       EscapeMark, 0, ""},
      {"a given date left at once", D(2001, 1, 5), "\r", " 1/ 5/2001", D(2001, 1, 5), 3, 0, ""},
      {"a given date left by page up", D(2001, 1, 5), pgup, " 1/ 5/2001", D(2001, 1, 5), PageUpMark,
       0, ""},
      {"a full field clicks", D(2001, 1, 5), "7\r", " 1/ 5/2001", D(2001, 1, 5), 3, 1, ""},
      {"the eleventh digit clicks", NullDate, "122519901\r", "12/25/1990", D(1990, 12, 25), 3, 1,
       ""},
      {"slash, letter and blank click", NullDate,
       "/a 1\x09"
       "225\r",
       "12/25/2000", D(2000, 12, 25), 3, 4, ""},
      {"Home End Right Del are silent", NullDate, Keys({"12", home, end, right, del, "25\r"}),
       "12/25/2000", D(2000, 12, 25), 3, 0, ""},
      {"^A ^F ^D ^G are silent too", NullDate,
       "1\x01\x06\x04\x07"
       "2251990\r",
       "12/25/1990", D(1990, 12, 25), 3, 0, ""},
      {"Backspace behind a slash", NullDate, "12\b03\r", "10/ 3/2000", D(2000, 10, 3), 3, 0, ""},
      {"Left erases like Backspace", NullDate, Keys({"1225", keys::kLeft, "6\r"}), "12/26/2000",
       D(2000, 12, 26), 3, 0, ""},
      {"Backspace on empty clicks", NullDate,
       "\b\x13"
       "0101\r",
       " 1/ 1/2000", D(2000, 1, 1), 3, 2, ""},
      {"erasing a given date", D(2001, 1, 5),
       "\b\b\b\b\b"
       "61990\r",
       " 1/ 6/1990", D(1990, 1, 6), 3, 0, ""},
      {"^Y empties the field", D(2001, 1, 5), "\x19\r", "MM/DD/YYYY", NullDate, 3, 0, ""},
      {"F2 empties it too", NullDate, Keys({"1225", keys::kF2, "0704\r"}), " 7/ 4/2000",
       D(2000, 7, 4), 3, 0, ""},
      // Refused forward, edited again with the same buffer.
      {"month 13", NullDate,
       "1301\r \x19"
       "0101\r",
       " 1/ 1/2000", D(2000, 1, 1), 3, 0, "INVALID MONTH"},
      {"month 00 with day 15", NullDate, "0015\r \x19\r", "MM/DD/YYYY", NullDate, 3, 0,
       "INVALID MONTH"},
      {"one digit gives day 0", NullDate, "1\r \b0102\r", " 1/ 2/2000", D(2000, 1, 2), 3, 0,
       "INVALID DAY"},
      {"31 April", NullDate, "0431\r \b0\r", " 4/30/2000", D(2000, 4, 30), 3, 0, "INVALID DAY"},
      {"31 June", NullDate, "0631\r\x1b\x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0, "INVALID DAY"},
      {"31 September", NullDate, "0931\r\x1b\x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0,
       "INVALID DAY"},
      {"31 November", NullDate, "1131\r\x1b\x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0,
       "INVALID DAY"},
      {"29 February 1900", NullDate, "02291900\r \b\b\b\b\b8\r", " 2/28/2000", D(2000, 2, 28), 3, 0,
       "INVALID DAY"},
      {"30 February 1992", NullDate, "02301992\r\x1b\x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0,
       "INVALID DAY"},
      {"page forward refuses too", NullDate, "1332" + pgdn + " " + pgdn + " \x1b", "MM/DD/YYYY",
       NullDate, EscapeMark, 0, "INVALID MONTH|INVALID MONTH"},
      {"day 32", NullDate, "0132\r \x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0, "INVALID DAY"},
      // Odd starting dates come back as their short form reads.
      {"a five-digit year keeps four", D(12345, 1, 1), "\r", " 1/ 1/1234", D(1234, 1, 1), 3, 0, ""},
      {"a year of -999 reads as two digits", D(-999, 1, 1), "\r", " 1/ 1/1001", D(1001, 1, 1), 3, 0,
       ""},
      {"an odd starting month is refused", D(1990, 13, 1), "\r\x1b\x1b", "MM/DD/YYYY", NullDate,
       EscapeMark, 0, "INVALID MONTH"},
      // Left backward or by Esc: no date, and no word about it.
      {"invalid left by Up", NullDate, "1301" + up, "MM/DD/YYYY", NullDate, 1, 0, ""},
      {"invalid left by page up", NullDate, "0230" + pgup, "MM/DD/YYYY", NullDate, PageUpMark, 0,
       ""},
      {"invalid left by Esc", NullDate, "0230\x1b", "MM/DD/YYYY", NullDate, EscapeMark, 0, ""},
      {"invalid given date left by Up", D(1990, 2, 30), up, "MM/DD/YYYY", NullDate, 1, 0, ""},
      {"invalid given date refused", D(1990, 4, 31), "\r\x1b\x1b", "MM/DD/YYYY", NullDate,
       EscapeMark, 0, "INVALID DAY"},
  };
  RunCases(kCases, NameOf<EndCase>, [&](const EndCase& c) {
    DateRec date = c.start;
    EditDate(date, kColumn, kRow);
    EXPECT_EQ(Field(), c.shown);
    // The cursor is left just behind the last cell, even where the stored date is shown in its
    // shorter form with blanks.
    EXPECT_EQ(WhereX(), kColumn + 10);
    EXPECT_EQ(WhereY(), kRow);
    EXPECT_EQ(date, c.value);
    EXPECT_EQ(FieldNo, c.field_no);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Messages(), c.messages);
    // Shows that the last key of the script ended the field, and not an earlier one.
    EXPECT_EQ(backend_.KeysLeft(), 0u);
    EXPECT_EQ(RowTrimmed(23), "");
  });
}

// Scripts that leave the field open: what it shows and where the cursor
// waits for the next key.
struct OpenCase {
  const char* name;
  DateRec start;
  std::string keys;
  const char* shown;
  int cursor;   // columns from the first cell
  int clicks;
  const char* messages;
};

TEST_F(DateFieldTest, WhileEditingTheMaskShowsTheDigitsAndTheCursorWaitsBehindThem) {
  // The cursor offset counts slashes: "12" puts it at 3, past the slash in cell 2, and "1225" at
  // 6. Backspace after "12" takes the slash and the 2 together, so it goes from 3 to 1.
  const OpenCase kCases[] = {
      {"empty mask", NullDate, "", "__/__/____", 0, 0, ""},
      {"a given date shows its zeros", D(2001, 1, 5), "", "01/05/2001", 10, 0, ""},
      {"first month digit", NullDate, "1", "1_/__/____", 1, 0, ""},
      {"second month digit brings the slash", NullDate, "12", "12/__/____", 3, 0, ""},
      {"second day digit brings the slash", NullDate, "1225", "12/25/____", 6, 0, ""},
      {"two year digits", NullDate, "122590", "12/25/90__", 8, 0, ""},
      {"Backspace behind a slash keeps the slash", NullDate, "12\b", "1_/__/____", 1, 0, ""},
      {"Backspace inside the year", NullDate, "122590\b", "12/25/9___", 7, 0, ""},
      {"four Backspaces from a given date", D(2001, 1, 5), "\b\b\b\b", "01/05/____", 6, 0, ""},
      {"the fifth takes the slash and the 5", D(2001, 1, 5), "\b\b\b\b\b", "01/0_/____", 4, 0, ""},
      {"and typing brings the slash back", D(2001, 1, 5),
       "\b\b\b\b\b"
       "9",
       "01/09/____", 6, 0, ""},
      {"^Y shows the mask again", D(2001, 1, 5), "\x19", "__/__/____", 0, 0, ""},
      {"cursor back after the message", NullDate, "13\r ", "13/__/____", 3, 0, "INVALID MONTH"},
      {"cursor back after a message in the year", NullDate, "02301992\r ", "02/30/1992", 10, 0,
       "INVALID DAY"},
  };
  RunCases(kCases, NameOf<OpenCase>, [&](const OpenCase& c) {
    DateRec date = c.start;
    // An open field asks for another key, and the empty script answers with an exception. The
    // screen stays as it was at that moment, which is what the checks below look at.
    EXPECT_THROW(EditDate(date, kColumn, kRow), ScriptExhausted);
    EXPECT_EQ(Field(), c.shown);
    EXPECT_EQ(WhereX(), kColumn + c.cursor);
    EXPECT_EQ(WhereY(), kRow);
    EXPECT_EQ(FieldNo, kThisField);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Messages(), c.messages);
    // The scripts that raise a message also hold the blank that ends its pause, so the row must be
    // clear again by now.
    EXPECT_EQ(RowTrimmed(23), "");
  });
}

// A field at column 71 ends on column 80: behind a full field the cursor
// waits on column 80, and Backspace there rewrites that cell; nothing lands
// on the next row.
TEST_F(DateFieldTest, AtTheRightEdgeTheCursorWaitsOnColumn80BehindAFullField) {
  constexpr uint8_t kEdgeColumn = 71;
  // A full field would put the cursor on column 81, so it stays at offset 9. That is the same
  // offset as after one Backspace, when the last cell is free; only the text shown tells the two
  // apart.
  const OpenCase kCases[] = {
      {"full after typing", NullDate, "12251990", "12/25/1990", 9, 0, ""},
      {"a given date", D(2001, 1, 5), "", "01/05/2001", 9, 0, ""},
      {"a digit in the full field clicks", D(2001, 1, 5), "7", "01/05/2001", 9, 1, ""},
      {"Backspace from column 80", NullDate, "12251990\b", "12/25/199_", 9, 0, ""},
      {"and the next Backspace", D(2001, 1, 5), "\b\b", "01/05/20__", 8, 0, ""},
      {"typing after Backspace", D(2001, 1, 5), "\b9", "01/05/2009", 9, 0, ""},
      {"back on column 80 after the message", NullDate, "02301992\r ", "02/30/1992", 9, 0,
       "INVALID DAY"},
  };
  RunCases(kCases, NameOf<OpenCase>, [&](const OpenCase& c) {
    DateRec date = c.start;
    EXPECT_THROW(EditDate(date, kEdgeColumn, kRow), ScriptExhausted);
    EXPECT_EQ(TextAt(kEdgeColumn, kRow, 10), c.shown);
    EXPECT_EQ(WhereX(), kEdgeColumn + c.cursor);
    EXPECT_EQ(WhereY(), kRow);
    // A cursor or character that ran past column 80 would show up on the row below.
    EXPECT_EQ(RowTrimmed(kRow + 1), "");
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(Messages(), c.messages);
  });
}

TEST_F(DateFieldTest, AKeyThatLeavesFieldNoAsItWasKeepsTheFieldOpen) {
  FieldNo = PageDownMark;   // page forward cannot move it on
  Type("0101" + std::string(keys::kPgDn));
  DateRec date = NullDate;
  // Had page forward ended the field, EditDate would have returned with the script just used up
  // and nothing would be thrown.
  EXPECT_THROW(EditDate(date, kColumn, kRow), ScriptExhausted);
  EXPECT_EQ(FieldNo, PageDownMark);
  // Still the editing mask with its zeros, not the short form shown on leaving.
  EXPECT_EQ(Field(), "01/01/____");
}

TEST_F(DateFieldTest, TheMessageIsCentredOnTheErrorLineAndBeeps) {
  // No key follows the Return, so the script runs out inside the pause while the message is still
  // on the screen.
  Type("13\r");
  DateRec date = NullDate;
  EXPECT_THROW(EditDate(date, kColumn, kRow), ScriptExhausted);   // waiting at the pause
  EXPECT_EQ(TextAt(33, 23, 13), "INVALID MONTH");                 // (80 - 13) div 2
  EXPECT_EQ(Bells(), 1);
}

TEST_F(DateFieldTest, AStartingYearMinus99ToMinus1CannotBeReadBackAndEndsTheProgram) {
  struct Case {
    int16_t year;
    const char* shown;    // blanks became zeros in front of the minus sign
    const char* report;   // written at the cursor, behind the field
  };
  // The number in the report is the place of the minus sign within the four year cells: third in
  // "00-5", second in "0-99".
  constexpr Case kCases[] = {
      {-5, "01/01/00-5", "** CONVERSION ERROR 3"},
      {-1, "01/01/00-1", "** CONVERSION ERROR 3"},
      {-99, "01/01/0-99", "** CONVERSION ERROR 2"},
      {-10, "01/01/0-10", "** CONVERSION ERROR 2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.year);
    ResetConsole();
    Type("\r");
    DateRec date{c.year, 1, 1};
    const ProgramExit exit = ExpectExit([&] { EditDate(date, kColumn, kRow); });
    EXPECT_EQ(exit.code, 0);
    // The conversion error is written on the screen only, so the exit carries code 0 and an empty
    // report, unlike a run-time error.
    EXPECT_EQ(exit.report, "");
    EXPECT_EQ(Field(), c.shown);
    EXPECT_EQ(TextAt(kColumn + 10, kRow, 21), c.report);
  }
}

// Random keys through a screen loop that calls the field again and again:
// whatever is typed, each return leaves a real date or none, shown as such.
TEST_F(DateFieldTest, RandomKeysAlwaysLeaveNoDateOrAValidDate) {
  // The digits 0 to 3 and 9 are listed twice, which makes them more likely and lets more streams
  // form a possible month, day or year.
  const std::string pieces[] = {
      "0",
      "1",
      "2",
      "3",
      "4",
      "5",
      "6",
      "7",
      "8",
      "9",
      "0",
      "1",
      "2",
      "3",
      "9",
      "\b",
      "\x13",
      "\x19",
      "\r",
      "\x18",
      "\x05",
      "\x03",
      "\x12",
      "\x1b",
      " ",
      "/",
      "a",
      "\x01",
      "\x04",
      "\x06",
      "\x07",
      "\t",
      "\n",
      "\v",
      "\f",
      std::string(keys::kUp),
      std::string(keys::kDown),
      std::string(keys::kPgDn),
      std::string(keys::kPgUp),
      std::string(keys::kLeft),
      std::string(keys::kDel),
      std::string(keys::kF2),
      std::string(keys::kF9),
      std::string(keys::kIns),
  };
  // The fixed seed repeats the same streams on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(1990);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> any16(-32768, 32767);
  int returns = 0;
  // HasFailure ends the loop after the first bad stream. The EXPECT checks in the handler below do
  // not leave the test by themselves.
  for (int stream = 0; stream < 2000 && !HasFailure(); ++stream) {
    ResetConsole();
    std::string keys;
    for (int i = 0; i < 60; ++i) keys += pieces[pick(random)];
    // The closing Esc keys also make sure the last call returns: running out of keys inside
    // EditDate would throw ScriptExhausted, which the handler below does not catch.
    Type(keys + "\x1b\x1b");   // a pause may take one Esc; the other ends the field
    DateRec date = NullDate;
    switch (stream % 3) {   // no date, a date, or any record at all
      case 1:
        // The masks give 0 to 8191, 0 to 7 and 0 to 15 for negative numbers too, so years run from
        // 1 to 8192, months from 1 to 8 and days from 1 to 16. Each such record is a valid date.
        date = D(static_cast<int16_t>(1 + (any16(random) & 8191)),
                 static_cast<int16_t>(1 + (any16(random) & 7)),
                 static_cast<int16_t>(1 + (any16(random) & 15)));
        break;
      case 2:
        date = D(static_cast<int16_t>(any16(random)), static_cast<int16_t>(any16(random)),
                 static_cast<int16_t>(any16(random)));
        // -100 fills all four year cells, so no zeros are put in front of its minus sign.
        if (date.Year >= -99 && date.Year <= -1) date.Year = -100;   // that one stops the program
        break;
    }
    // A record with a negative part shows a "-" that typed digits can move
    // inside a number: the field then cannot be read, as for any caller's
    // text, and the program ends with the conversion error.
    const bool may_stop = date.Year < 0 || date.Month < 0 || date.Day < 0;
    try {
      // The date is carried from call to call, so only the first call sees the starting record;
      // later ones start from what the field itself stored.
      while (backend_.KeysLeft() > 0) {
        // Needed before each call: with FieldNo still at EscapeMark, for example, another Esc
        // would not change it and the field would stay open.
        FieldNo = kThisField;
        EditDate(date, kColumn, kRow);
        ++returns;
        ASSERT_TRUE(SameDate(date, NullDate) || detail::IsValidDate(date))
            << testing::PrintToString(date) << " after " << testing::PrintToString(keys);
        // Compares the screen with the text made from the stored record, so a field that shows one
        // date and stores another is caught.
        ASSERT_EQ(Field(), DateText(date)) << testing::PrintToString(keys);
        ASSERT_NE(FieldNo, kThisField);
        ASSERT_EQ(RowTrimmed(23), "");
      }
    } catch (const ProgramExit& exit) {
      // Ending the program is accepted only if the starting record had a negative part; typed keys
      // alone must never cause it.
      ASSERT_TRUE(may_stop) << testing::PrintToString(date) << " after "
                            << testing::PrintToString(keys);
      EXPECT_EQ(exit.code, 0);
      EXPECT_NE(Shown().RowText(kRow).find("** CONVERSION ERROR"), std::string::npos);
    }
  }
  // Guards against a loop that passes because it checked nothing: over 2000 streams this asks for
  // more than five returns each on average.
  EXPECT_GT(returns, 10000);   // the streams reached many ends of the field
}

}   // namespace
