// The whole program on the virtual console, driven by arbitrary keys, in a
// directory of its own. Input: one byte of options (bit 0 a monochrome
// display, bit 1 a settings file at the start), the file's two colour
// words, then the keys.
//
// Checked at every key and at the end: "IO23.CFG" is absent or exactly 128
// bytes with its reserved words zero, nothing else ever appears in the
// directory, and the program only ends through its ordinary exit (code 0).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/main_menu.h"
#include "demo/settings_file.h"
#include "support/fuzz_support.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

// One scratch directory for the whole fuzzing process, removed at its end.
// Kept alive to the very end, for the removal at exit.
const std::string& WorkDirectory() {
  static const std::string* path = [] {
    auto* name =
        new std::string((std::filesystem::temp_directory_path() / "program_fuzz.XXXXXX").string());
    if (mkdtemp(name->data()) == nullptr) FuzzFailure(__FILE__, __LINE__, "no scratch directory");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkDirectory(), ignored);
    });
    return name;
  }();
  return *path;
}

void CheckSettingsFile() {
  struct stat info {};
  if (stat(kSettingsFileName, &info) != 0) return;   // absent
  FUZZ_CHECK(S_ISREG(info.st_mode) && info.st_size == kSettingsBytes,
             "IO23.CFG holds " + std::to_string(info.st_size) + " bytes");
  std::ifstream in(kSettingsFileName, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  FUZZ_CHECK(bytes.size() == kSettingsBytes, "IO23.CFG read back short");
  for (size_t i = 4; i < bytes.size(); ++i) {
    FUZZ_CHECK(bytes[i] == 0, "IO23.CFG: reserved byte " + std::to_string(i) + " is not 0");
  }
}

void CheckNothingElse() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    FUZZ_CHECK(entry.path().filename() == kSettingsFileName,
               "left in the directory: " + entry.path().filename().string());
  }
}

void WriteSettings(int16_t background, int16_t foreground) {
  uint8_t bytes[kSettingsBytes] = {};
  bytes[0] = static_cast<uint8_t>(background & 0xFF);
  bytes[1] = static_cast<uint8_t>((background >> 8) & 0xFF);
  bytes[2] = static_cast<uint8_t>(foreground & 0xFF);
  bytes[3] = static_cast<uint8_t>((foreground >> 8) & 0xFF);
  std::ofstream(kSettingsFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t options = in.Byte();
  const int16_t background = in.Word();
  const int16_t foreground = in.Word();

  // The fuzzer names its files relative to where it started: back there at
  // the end.
  const std::filesystem::path started_in = std::filesystem::current_path();
  if (chdir(WorkDirectory().c_str()) != 0) FuzzFailure(__FILE__, __LINE__, "chdir");
  std::filesystem::remove(kSettingsFileName);
  CheckNothingElse();
  if (options & 2) WriteSettings(background, foreground);

  RecordingBackend backend;
  if (options & 1) backend.SetVideoMode(7);
  ResetScreenModel();
  UseBackend(&backend);
  backend.Type(in.Rest());
  backend.on_wait = CheckSettingsFile;
  try {
    RunProgram();
  } catch (const ScriptExhausted&) {
  } catch (const ProgramExit& exit) {
    FUZZ_CHECK(exit.code == 0 && exit.report.empty(),
               "the program ended with code " + std::to_string(exit.code) + ": " + exit.report);
  }
  UseBackend(nullptr);
  CheckSettingsFile();
  CheckNothingElse();
  std::filesystem::current_path(started_in);
  return 0;
}
