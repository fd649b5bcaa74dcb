// The whole program on the virtual console, driven by arbitrary keys.
// Input: one byte of options (bit 0 a monochrome display, bit 1 a settings
// file at the start), the file's two colour words, then the keys.
//
// Checked at every key and at the end: "IO23.CFG" is absent or exactly 128
// bytes with its reserved words zero, no other record file ever appears,
// and the program only ends through its ordinary exit (code 0).
#include <string>
#include <vector>

#include "demo/main_menu.h"
#include "demo/settings_file.h"
#include "support/fuzz_support.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

RecordingBackend* running = nullptr;

void CheckSettingsFile() {
  const std::vector<std::string> names = running->RecordFileNames();
  FUZZ_CHECK(names.empty() || names == std::vector<std::string>{kSettingsFileName},
             "a record file other than IO23.CFG: " + names.front());
  if (names.empty()) return;   // absent
  const std::vector<uint8_t> bytes = running->RecordFile(kSettingsFileName);
  FUZZ_CHECK(bytes.size() == kSettingsBytes,
             "IO23.CFG holds " + std::to_string(bytes.size()) + " bytes");
  for (size_t i = 4; i < bytes.size(); ++i) {
    FUZZ_CHECK(bytes[i] == 0, "IO23.CFG: reserved byte " + std::to_string(i) + " is not 0");
  }
}

std::vector<uint8_t> SettingsOf(int16_t background, int16_t foreground) {
  std::vector<uint8_t> bytes(kSettingsBytes, 0);
  bytes[0] = static_cast<uint8_t>(background & 0xFF);
  bytes[1] = static_cast<uint8_t>((background >> 8) & 0xFF);
  bytes[2] = static_cast<uint8_t>(foreground & 0xFF);
  bytes[3] = static_cast<uint8_t>((foreground >> 8) & 0xFF);
  return bytes;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t options = in.Byte();
  const int16_t background = in.Word();
  const int16_t foreground = in.Word();

  RecordingBackend backend;
  running = &backend;
  if (options & 1) backend.SetVideoMode(7);
  if (options & 2) backend.PutRecordFile(kSettingsFileName, SettingsOf(background, foreground));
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
  running = nullptr;
  return 0;
}
