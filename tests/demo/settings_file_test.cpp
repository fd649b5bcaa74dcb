// The settings record as the program keeps it: the words' byte order, the
// 14-character names, and each failure of the record calls ending the
// program with its own report. The files themselves are the backend's.
#include "demo/settings_file.h"

#include <cerrno>
#include <string>
#include <vector>

#include "screenlib/screenlib.h"
#include "tests/demo/demo_fixture.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using Bytes = std::vector<uint8_t>;

// Setting the pair clears the whole shared ColorSettings first, so no word left over from an
// earlier step can slip into the record a test compares.
class SettingsFileTest : public DemoTest {
 protected:
  void SetColorSettings(int16_t background, int16_t foreground) {
    ColorSettings.fill(0);
    ColorSettings[0] = background;
    ColorSettings[1] = foreground;
  }
};

TEST_F(SettingsFileTest, FileExistsLooksAtTheFirst14CharactersAndCreatesNothing) {
  EXPECT_FALSE(FileExists(kSettingsFileName));
  EXPECT_TRUE(backend_.RecordFileNames().empty()) << "FileExists must never create a file";

  // An empty file is enough to count as existing; no record has to be in it.
  backend_.PutRecordFile(kSettingsFileName, {});
  EXPECT_TRUE(FileExists(kSettingsFileName));
  backend_.PutRecordFile("ABCDEFGHIJKLMN", {});
  // The 17 letters are cut to ABCDEFGHIJKLMN, the name of the file just put there, so the longer
  // name finds it.
  EXPECT_TRUE(FileExists("ABCDEFGHIJKLMNOPQ"));
}

TEST_F(SettingsFileTest, WritesTheRecordLittleEndianByteByByte) {
  SetColorSettings(-2, 0x1234);
  WriteColorSettings();

  Bytes expected(kSettingsBytes, 0);
  // -2 is 0xFFFE as a 16-bit word, so FE comes before FF, and 0x1234 goes out as 34, 12. The other
  // words were cleared, which lets the whole record be compared.
  expected[0] = 0xFE, expected[1] = 0xFF, expected[2] = 0x34, expected[3] = 0x12;
  EXPECT_EQ(backend_.RecordFile(kSettingsFileName), expected);
  EXPECT_EQ(backend_.RecordFileNames(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsFileTest, ReadingTakesTheFirst128BytesOrEndsWith100) {
  // One byte short and an exact fit stand on either side of the limit; an empty file and one with
  // 72 bytes too many complete the range.
  constexpr size_t kSizes[] = {0, 127, 128, 200};
  for (const size_t size : kSizes) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    Bytes bytes = SettingsRecord(3, 11, -1);
    bytes.resize(size, 0x55);   // whatever lies behind the record is ignored
    backend_.PutRecordFile(kSettingsFileName, bytes);
    // No expected value is 99, so words 0, 1 and 63, the last of the 64, can pass only if they
    // were read from the file.
    ColorSettings.fill(99);
    if (size < kSettingsBytes) {
      const ProgramExit exit = ExpectExit([] { ReadColorSettings(); });
      EXPECT_EQ(exit.code, kShortRead);
      EXPECT_EQ(exit.report, "Runtime error 100 at LoadSettings.");
      continue;
    }
    ReadColorSettings();
    EXPECT_EQ(ColorSettings[0], 3);
    EXPECT_EQ(ColorSettings[1], 11);
    EXPECT_EQ(ColorSettings[63], -1);
  }
}

TEST_F(SettingsFileTest, AFailedReadEndsTheProgramWithItsErrorAtLoadSettings) {
  backend_.PutRecordFile(kSettingsFileName, SettingsRecord(1, 14));
  backend_.FailRecordReads(EISDIR);
  const ProgramExit exit = ExpectExit([] { ReadColorSettings(); });
  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(exit.report, RunTimeErrorLine(EISDIR, "LoadSettings"));
}

TEST_F(SettingsFileTest, AFailedSaveEndsTheProgramWithItsErrorAtSaveSettings) {
  for (const int error : {kShortWrite, ENOSPC, EACCES}) {
    SCOPED_TRACE(error);
    // An old record that differs from the new one, 4 and 12 against 1 and 14, shows afterwards
    // whether the failed save touched the file.
    backend_.PutRecordFile(kSettingsFileName, SettingsRecord(4, 12));
    backend_.FailRecordWrites(error);
    SetColorSettings(1, 14);
    const ProgramExit exit = ExpectExit([] { WriteColorSettings(); });
    EXPECT_EQ(exit.code, error);
    EXPECT_EQ(exit.report, RunTimeErrorLine(error, "SaveSettings"));
    EXPECT_EQ(backend_.StopCount(), 1) << "the backend is stopped before the report";
    EXPECT_EQ(backend_.RecordFile(kSettingsFileName), SettingsRecord(4, 12));
    backend_ = VirtualBackend();   // the next case is a program of its own
    ResetScreenModel();
  }
}

}   // namespace
