/*
 * Draws ScreenModel pictures with ScreenToSvg and checks them by reading the SVG back. Regular
 * expressions pick out the text and rectangle elements, pixel positions are turned into columns
 * and rows counted from 1, and the resulting maps are compared with what was put on the screen.
 * The matching is exact, so a change to attribute order or spacing in the SVG makes elements
 * vanish from the maps and the tests fail. The last tests run the command-line tool through the
 * shell and expect the same bytes as ScreenToSvg, or a particular exit code.
 */
#include "tools/screen_svg/screen_svg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using Position = std::pair<int, int>;   // column, row

// What the picture shows in one cell, read back from the SVG.
struct Glyph {
  std::string text;   // as written in the document, entities included
  std::string fill;
  // Set when the text element ends with an animate element; it then holds for each glyph of that
  // element.
  bool blinks = false;
};

// A glyph's x must be the left edge of a cell.
int ColumnOfLeft(int x) {
  EXPECT_EQ((x - kSvgMargin) % kSvgCellWidth, 0) << "x " << x << " between cells";
  return (x - kSvgMargin) / kSvgCellWidth + 1;
}
// A baseline lies somewhere inside its cell, so there is no exact check as for x: the division
// drops the offset, and each y from a row's top edge to just above the next row's gives the same
// row.
int RowOfBaseline(int y) {
  return (y - kSvgMargin) / kSvgCellHeight + 1;
}

// Splits the character data of a <text> into one piece per glyph: a UTF-8
// sequence or an entity.
std::vector<std::string> SplitGlyphs(const std::string& data) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < data.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(data[i]);
    // An entity is one glyph and runs through its semicolon: for "&lt;" at i the semicolon is at i
    // + 3, so the length is 4. The lead byte tests below go from high to low because 0xE2, which
    // starts a three-byte sequence, is also above 0xC0.
    if (lead == '&') {
      length = data.find(';', i) - i + 1;
    } else if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    pieces.push_back(data.substr(i, length));
    i += length;
  }
  return pieces;
}

// Every glyph of the picture by the cell its x and y place it in.
std::map<Position, Glyph> GlyphsOf(const std::string& svg) {
  // The character data group stops at the first '<', so it relies on that character being escaped
  // in the text. The fifth group is optional and tells a blinking text from a steady one.
  static const std::regex kText(
      R"re(<text x="([0-9 ]+)" y="([0-9]+)" fill="(#[0-9a-f]{6})">([^<]*)(<animate[^>]*/>)?</text>)re");
  std::map<Position, Glyph> glyphs;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kText), end; it != end; ++it) {
    const std::smatch& m = *it;
    std::istringstream xs(m[1].str());
    const int row = RowOfBaseline(std::stoi(m[2].str()));
    const std::vector<std::string> pieces = SplitGlyphs(m[4].str());
    size_t i = 0;
    // One text element carries a list of x positions, one for each glyph, and a single y. With too
    // many positions the loop breaks with i equal to the number of pieces, so only the first
    // expectation reports; with too few, i stays below it and the one after the loop does.
    for (int x; xs >> x; ++i) {
      EXPECT_LT(i, pieces.size()) << "more positions than glyphs in " << m[0].str();
      if (i >= pieces.size()) break;
      glyphs[{ColumnOfLeft(x), row}] = {pieces[i], m[3].str(), m[5].matched};
    }
    EXPECT_EQ(i, pieces.size()) << "more glyphs than positions in " << m[0].str();
  }
  return glyphs;
}

// The background fill of every cell, read back from the rectangles.
std::map<Position, std::string> BackgroundsOf(const std::string& svg) {
  // Here x must follow the element name directly, so the cursor and border rectangles, which have
  // a class first, are not counted as backgrounds.
  static const std::regex kRect(
      R"re(<rect x="([0-9]+)" y="([0-9]+)" width="([0-9]+)" height="([0-9]+)" fill="(#[0-9a-f]{6})"/>)re");
  std::map<Position, std::string> fills;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kRect), end; it != end; ++it) {
    const std::smatch& m = *it;
    const int left = std::stoi(m[1].str()), top = std::stoi(m[2].str());
    const int width = std::stoi(m[3].str()), height = std::stoi(m[4].str());
    EXPECT_EQ(height, kSvgCellHeight);
    const int row = (top - kSvgMargin) / kSvgCellHeight + 1;
    // One rectangle may cover a run of cells: a width of three cells starting at column 4 fills
    // columns 4, 5 and 6.
    for (int x = left; x < left + width; x += kSvgCellWidth) {
      const Position cell{(x - kSvgMargin) / kSvgCellWidth + 1, row};
      EXPECT_EQ(fills.count(cell), 0u) << "cell drawn twice";
      fills[cell] = m[5].str();
    }
  }
  return fills;
}

// The PC's own colours, 0-15, in its order (blue is 1, red 4, brown 6).
constexpr const char* kPcColors[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Each byte takes one cell, as a PC character code and not as UTF-8. There is no wrapping, so the
// text must fit in its row.
void Put(ScreenModel& screen, int column, int row, std::string_view text, uint8_t attribute) {
  for (char c : text) {
    screen.At(column++, row) = {static_cast<uint8_t>(c), attribute};
  }
}

// The text colour picks the column and the background the row, so colour 14 on background 1 stands
// at column 15 of row 2.
TEST(ScreenSvgTest, EveryColourPairShowsInThePcPalette) {
  ScreenModel screen;
  for (uint8_t background = 0; background < 8; ++background) {
    for (uint8_t color = 0; color < 16; ++color) {
      screen.At(1 + color, 1 + background) = {'#', MakeAttribute(color, background, false)};
    }
  }
  const std::string svg = ScreenToSvg(screen);
  const auto glyphs = GlyphsOf(svg);
  const auto backgrounds = BackgroundsOf(svg);
  // Blank cells need a background too. Together with the check in BackgroundsOf that no cell is
  // drawn twice, the count shows that the rectangles neither overlap nor leave a gap.
  ASSERT_EQ(backgrounds.size(), static_cast<size_t>(kScreenColumns * kScreenRows));
  for (int background = 0; background < 8; ++background) {
    for (int color = 0; color < 16; ++color) {
      const Position cell{1 + color, 1 + background};
      SCOPED_TRACE("text " + std::to_string(color) + " on " + std::to_string(background));
      ASSERT_EQ(glyphs.count(cell), 1u);
      EXPECT_EQ(glyphs.at(cell).text, "#");
      EXPECT_EQ(glyphs.at(cell).fill, kPcColors[color]);
      EXPECT_EQ(backgrounds.at(cell), kPcColors[background]);
    }
  }
  // 8 backgrounds times 16 colours; the untouched cells must add no glyph.
  EXPECT_EQ(glyphs.size(), 128u);
  EXPECT_EQ(backgrounds.at({80, 25}), kPcColors[0]);
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(PcColorHex(static_cast<uint8_t>(color)), kPcColors[color]);
  }
}

TEST(ScreenSvgTest, PcCharactersBecomeTheirGlyphsEscapedForXml) {
  struct Case {
    uint8_t code;
    const char* shown;   // nullptr: a blank cell, no glyph drawn
  };
  // Codes below 32 are pictures here, so 10 and 13 must not come out as line breaks. The quotation
  // mark stays as it is, since character data needs no escape for it.
  constexpr Case kCases[] = {
      {'A', "A"},       {'<', "&lt;"},    {'>', "&gt;"},    {'&', "&amp;"},   {'"', "\""},
      {1, "\u263A"},    {3, "\u2665"},    {7, "\u2022"},    {10, "\u25D9"},   {13, "\u266A"},
      {27, "\u2190"},   {127, "\u2302"},  {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0xB3, "\u2502"},
      {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0, nullptr},
      {' ', nullptr},   {0xFF, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    ScreenModel screen;
    // A string built with a length of 1 keeps code 0 as a real character, where a C string would
    // be empty.
    Put(screen, 40, 12, std::string(1, static_cast<char>(c.code)), MakeAttribute(15, 1, false));
    const auto glyphs = GlyphsOf(ScreenToSvg(screen));
    if (c.shown == nullptr) {
      EXPECT_TRUE(glyphs.empty());
    } else {
      ASSERT_EQ(glyphs.size(), 1u);
      EXPECT_EQ(glyphs.begin()->first, Position(40, 12));
      EXPECT_EQ(glyphs.begin()->second.text, c.shown);
    }
  }
}

TEST(ScreenSvgTest, AllCodesAtOnceGiveAWellFormedDocument) {
  ScreenModel screen;
  // Each code is also its own attribute, 64 to a row: code 200 goes to column 9 of row 4. This
  // brings in pairs such as 0x11, colour 1 on background 1, whose glyph must still be written.
  for (int code = 0; code < 256; ++code) {
    screen.At(1 + code % 64, 1 + code / 64) = {static_cast<uint8_t>(code),
                                               static_cast<uint8_t>(code)};
  }
  const std::string svg = ScreenToSvg(screen);
  for (size_t i = 0; i < svg.size(); ++i) {
    const auto byte = static_cast<unsigned char>(svg[i]);
    // XML 1.0 forbids most control characters, so a code written raw instead of as its glyph would
    // spoil the document.
    ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "control byte " << int(byte) << " at " << i;
    if (byte == '&') {
      const std::string entity = svg.substr(i, svg.find(';', i) - i + 1);
      EXPECT_TRUE(entity == "&amp;" || entity == "&lt;" || entity == "&gt;") << entity;
    }
  }
  EXPECT_EQ(GlyphsOf(svg).size(), 253u);   // all but 0, the space and 255
}

TEST(ScreenSvgTest, RunsKeepEveryGlyphInItsCell) {
  ScreenModel screen;
  const uint8_t grey = MakeAttribute(7, 0, false);
  const uint8_t yellow = MakeAttribute(14, 0, false);
  Put(screen, 1, 1, "AB CD", grey);
  // Only the attribute changes, so the B stays. The space in column 3 draws nothing, yet C must
  // still be placed in column 4.
  screen.At(2, 1).attribute = yellow;   // a colour change inside a word
  Put(screen, 76, 25, "LAST", grey);
  const auto glyphs = GlyphsOf(ScreenToSvg(screen));
  const std::map<Position, std::pair<std::string, std::string>> expected = {
      {{1, 1}, {"A", kPcColors[7]}},   {{2, 1}, {"B", kPcColors[14]}},
      {{4, 1}, {"C", kPcColors[7]}},   {{5, 1}, {"D", kPcColors[7]}},
      {{76, 25}, {"L", kPcColors[7]}}, {{77, 25}, {"A", kPcColors[7]}},
      {{78, 25}, {"S", kPcColors[7]}}, {{79, 25}, {"T", kPcColors[7]}},
  };
  ASSERT_EQ(glyphs.size(), expected.size());
  for (const auto& [cell, want] : expected) {
    ASSERT_EQ(glyphs.count(cell), 1u) << cell.first << "," << cell.second;
    EXPECT_EQ(glyphs.at(cell).text, want.first);
    EXPECT_EQ(glyphs.at(cell).fill, want.second);
  }
}

TEST(ScreenSvgTest, BlinkingTextBlinksInItsOwnColour) {
  ScreenModel screen;
  Put(screen, 10, 5, "ON", MakeAttribute(12, 1, true));
  Put(screen, 13, 5, "OFF", MakeAttribute(12, 1, false));
  const std::string svg = ScreenToSvg(screen);
  const auto glyphs = GlyphsOf(svg);
  EXPECT_TRUE(glyphs.at({10, 5}).blinks);
  EXPECT_TRUE(glyphs.at({11, 5}).blinks);
  EXPECT_FALSE(glyphs.at({13, 5}).blinks);
  EXPECT_EQ(glyphs.at({10, 5}).fill, kPcColors[12]);
  // The blink bit sits just above the three background bits, so the background must come out as 1
  // and not as the bright colour 9.
  EXPECT_EQ(BackgroundsOf(svg).at({10, 5}), kPcColors[1]);
}

TEST(ScreenSvgTest, CursorAndBorderAreShown) {
  struct Case {
    uint8_t column, row, color_under, border;
  };
  // The two opposite corners and a cell between them, each with its own text colour and border.
  constexpr Case kCases[] = {{1, 1, 7, 0}, {53, 24, 14, 1}, {80, 25, 0, 15}};
  const std::regex kCursor(
      R"re(<rect class="cursor" x="([0-9]+)" y="([0-9]+)" width="10" height="2" fill="(#[0-9a-f]{6})"/>)re");
  const std::regex kBorder(
      R"re(<rect class="border" width="840" height="540" fill="(#[0-9a-f]{6})"/>)re");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    ScreenModel screen;
    screen.cursor_x = c.column;
    screen.cursor_y = c.row;
    screen.border_color = c.border;
    screen.At(c.column, c.row).attribute = MakeAttribute(c.color_under, 7, false);
    const std::string svg = ScreenToSvg(screen);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, kCursor));
    EXPECT_EQ(std::stoi(m[1].str()), kSvgMargin + (c.column - 1) * kSvgCellWidth);
    const int top = kSvgMargin + (c.row - 1) * kSvgCellHeight;
    // The bar is 2 pixels high: it must start in the lower half of the cell and end no lower than
    // the cell does.
    EXPECT_GE(std::stoi(m[2].str()), top + kSvgCellHeight / 2);   // an underline, not a block
    EXPECT_LE(std::stoi(m[2].str()) + 2, top + kSvgCellHeight);
    EXPECT_EQ(m[3].str(), kPcColors[c.color_under]);
    ASSERT_TRUE(std::regex_search(svg, m, kBorder));
    EXPECT_EQ(m[1].str(), kPcColors[c.border]);
  }
}

TEST(ScreenSvgTest, VideoMemoryImageRoundTripsAndWrongSizesAreRefused) {
  ScreenModel screen;
  Put(screen, 3, 4, "Image", MakeAttribute(10, 4, true));
  const std::string image = VideoMemoryOf(screen);
  ASSERT_EQ(image.size(), kVideoMemorySize);
  // Row 4, column 3 is cell 3 * 80 + 2 = 242, at byte 484, with the character first and the
  // attribute after it. 0xCA is blink 0x80, background 4 as 0x40, and colour 10.
  EXPECT_EQ(image.substr(2 * (3 * 80 + 2), 2), std::string("I") + char(0xCA));

  ScreenModel copy;
  ASSERT_TRUE(LoadVideoMemory(image, copy));
  EXPECT_EQ(copy.cells, screen.cells);
  // Sizes of nothing, one byte short and one byte over. The model starts with text in it, so a
  // refused load that had already copied some of the 'x' bytes would show.
  for (const size_t size : {size_t{0}, kVideoMemorySize - 1, kVideoMemorySize + 1}) {
    ScreenModel untouched = copy;
    EXPECT_FALSE(LoadVideoMemory(std::string(size, 'x'), untouched));
    EXPECT_EQ(untouched.cells, copy.cells);
  }
}

// Gives each test a directory of its own, named after the test, and removes it with its files
// afterwards.
class ScreenSvgToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("screen_svg_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // The shell runs the command, so the arguments may hold redirections. Returns the exit code, or
  // -1 if the command did not exit normally; error messages are thrown away.
  int Run(const std::string& args) const {
    const std::string command = std::string(SCREEN_SVG_TOOL) + " " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the tool is run.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, which then fails the comparison with a
  // picture.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir_;
};

TEST_F(ScreenSvgToolTest, DrawsAnImageFileWithCursorAndBorder) {
  ScreenModel screen;
  Put(screen, 26, 24, "PRESS SPACE BAR TO CONTINUE", MakeAttribute(14, 1, false));
  screen.cursor_x = 53;
  screen.cursor_y = 24;
  screen.border_color = 1;
  Write(Path("screen.bin"), VideoMemoryOf(screen));
  ASSERT_EQ(Run("--cursor 53,24 --border 1 " + Path("screen.bin") + " " + Path("screen.svg")), 0);
  EXPECT_EQ(Read(Path("screen.svg")), ScreenToSvg(screen));
  // Without file names the tool reads standard input and writes standard output. The image holds
  // only the cells, so with no options the cursor is expected at 1,1 and the border in colour 0,
  // and the model is changed to match.
  ASSERT_EQ(Run("< " + Path("screen.bin") + " > " + Path("piped.svg")), 0);
  screen.cursor_x = screen.cursor_y = 1;
  screen.border_color = 0;
  EXPECT_EQ(Read(Path("piped.svg")), ScreenToSvg(screen));
}

TEST_F(ScreenSvgToolTest, RefusesBadImagesAndOptions) {
  // One cell short, at two bytes a cell. The other image has the right size, so the cases using it
  // can fail only by their arguments.
  Write(Path("short.bin"), std::string(kVideoMemorySize - 2, ' '));
  Write(Path("screen.bin"), std::string(kVideoMemorySize, ' '));
  struct Case {
    std::string args;
    int code;
  };
  // Code 1 is for an image that is missing or of the wrong size, 2 for a bad command line: a
  // column past 80, a cursor without a row, a border past 15, an unknown option, or a third file
  // name.
  const Case kCases[] = {
      {Path("short.bin"), 1},
      {Path("missing.bin"), 1},
      {"--cursor 81,1 " + Path("screen.bin"), 2},
      {"--cursor 1 " + Path("screen.bin"), 2},
      {"--border 16 " + Path("screen.bin"), 2},
      {"--frame " + Path("screen.bin"), 2},
      {Path("screen.bin") + " " + Path("a.svg") + " " + Path("b.svg"), 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Run(c.args + " > /dev/null"), c.code) << c.args;
  }
}

}   // namespace
