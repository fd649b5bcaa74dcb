// The fixed-width date texts: lengths, no-date texts, blanks never zeros.
#include <gtest/gtest.h>

#include <string>

#include "datelib/calendar.h"
#include "datelib/date_text.h"
#include "tests/datelib/date_matchers.h"
#include "tests/support/console_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

TEST(DateTextTest, RightAlignsEachNumberWithBlanks) {
  struct Case {
    DateRec date;
    const char* text;
  };
  // The cut applies to each number by itself: year 12345 gives 1234, month 123 gives 12 and day
  // -45 gives -4, so the text keeps its ten characters and both slashes.
  constexpr Case kCases[] = {
      {NullDate, "MM/DD/YYYY"},
      {D(1999, 12, 31), "12/31/1999"},
      {D(2001, 1, 5), " 1/ 5/2001"},
      {D(1990, 5, 7), " 5/ 7/1990"},
      {D(190, 3, 4), " 3/ 4/ 190"},
      {D(0, 1, 1), " 1/ 1/   0"},
      // Out of range: each number keeps its first characters.
      {D(12345, 123, -45), "12/-4/1234"},
      {D(-5, 0, 1), " 0/ 1/  -5"},
  };
  for (const Case& c : kCases) {
    // PrintToString finds the PrintTo overload in the record's namespace, so a failing row shows
    // its year, month and day.
    EXPECT_EQ(DateText(c.date), c.text) << testing::PrintToString(c.date);
  }
}

TEST(JulianTextTest, RightAlignsYearAndDayOfYear) {
  struct Case {
    JulianDate julian;
    const char* text;
  };
  // Zero in just one of the numbers does not give the letters: {0, 5} and {1990, 0} print it as a
  // number. The widths four and three cut -32768 to -327 and 32767 to 327.
  constexpr Case kCases[] = {
      {{0, 0}, "YYYY/DDD"},          {{1992, 366}, "1992/366"}, {{1992, 60}, "1992/ 60"},
      {{1990, 5}, "1990/  5"},       {{0, 5}, "   0/  5"},      {{1990, 0}, "1990/  0"},
      {{-32768, 32767}, "-327/327"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(JulianText(c.julian), c.text) << testing::PrintToString(c.julian);
  }
}

TEST(LongDateTextTest, NamesWeekdayAndMonthInTwentyNineCharacters) {
  struct Case {
    DateRec date;
    std::string text;
  };
  // The blanks added are 29 less the text's length: "Friday, March 1, 2024" has 21 characters and
  // gets 8. May 40 keeps its month and day and takes only the weekday from the carried date.
  const Case kCases[] = {
      {NullDate, "No Date" + std::string(22, ' ')},
      {D(1990, 5, 7), "Monday, May 7, 1990" + std::string(10, ' ')},
      {D(2024, 3, 1), "Friday, March 1, 2024" + std::string(8, ' ')},
      {D(2020, 9, 30), "Wednesday, September 30, 2020"},   // the longest, exactly 29
      {D(1, 1, 1), "Monday, January 1, 1" + std::string(9, ' ')},
      {D(9999, 12, 31), "Friday, December 31, 9999" + std::string(4, ' ')},
      // Out of range: the month carries into the year, a long text is cut.
      {D(1990, 13, 1), "Tuesday, January 1, 1991" + std::string(5, ' ')},
      {D(1990, 5, 40), "Saturday, May 40, 1990" + std::string(7, ' ')},   // the weekday of 9 June
      {D(-30000, 9, 27), "Wednesday, September 27, -300"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LongDateText(c.date), c.text) << testing::PrintToString(c.date);
  }
}

TEST(LongDateTextTest, EveryDateFitsAndEndsInItsYear) {
  // Across a whole 400-year cycle: the text is 29 characters and nothing of
  // a valid date is cut.
  for (DateRec d{2000, 1, 1}; d.Year < 2400; NextDay(d)) {
    const std::string text = LongDateText(d);
    ASSERT_EQ(text.size(), 29u) << testing::PrintToString(d);
    // The 1 turns an index into a length; for a text of blanks alone npos + 1 wraps to 0, leaving
    // an empty string that fails the next check.
    const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
    ASSERT_TRUE(trimmed.ends_with(std::to_string(d.Day) + ", " + std::to_string(d.Year))) << text;
  }
}

using ShowDateAtTest = ConsoleTest;

TEST_F(ShowDateAtTest, WritesTheShortFormAndLeavesTheCursorBehindIt) {
  ShowDateAt(NullDate, 20, 5);
  EXPECT_EQ(TextAt(20, 5, 10), "MM/DD/YYYY");
  ShowDateAt(D(2001, 1, 5), 20, 6);
  EXPECT_EQ(TextAt(20, 6, 10), " 1/ 5/2001");
  // Ten characters from column 20 fill columns 20 to 29, so the cursor waits in 30.
  EXPECT_EQ(WhereX(), 30);
  EXPECT_EQ(WhereY(), 6);
}

}   // namespace
