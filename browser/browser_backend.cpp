#include "browser/browser_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include "browser/record_storage.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/pc_palette.h"
#include "console/pointer_keys.h"
#include "console/screen_model.h"

namespace quarnelbrook {

using namespace detail;

static_assert(sizeof(Cell) == 2, "the page reads the cells as character and attribute bytes");

namespace {

// The page's side; every call goes to Module.qbConsole, which the page's
// scripts (page_main.js) put on Module before the program starts.
// clang-format off
EM_JS(void, PageShow, (const uint8_t* cells, int size, int cursor_x, int cursor_y, int border), {
  Module.qbConsole.show(HEAPU8.subarray(cells, cells + size), cursor_x, cursor_y, border);
});
// A key is its code and the paste it came in, as code + 256 * paste; a
// click on a cell is -(100 * column + row).
EM_JS(int, PageKeyWaiting, (), { return Module.qbConsole.keyWaiting() ? 1 : 0; });
EM_JS(int, PageTakeKey, (), { return Module.qbConsole.takeKey(); });
EM_ASYNC_JS(int, PageWaitForKey, (), { return await Module.qbConsole.waitForKey(); });
EM_ASYNC_JS(void, PageWait, (int ms), { await Module.qbConsole.wait(ms); });
EM_JS(void, PageBell, (), { Module.qbConsole.bell(); });
EM_JS(void, PageStartTone, (int hz), { Module.qbConsole.startTone(hz); });
EM_JS(void, PageStopTone, (), { Module.qbConsole.stopTone(); });
EM_JS(int, PageToday, (), {
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
});
EM_JS(void, PageEnded, (int code, const char* report), {
  Module.qbConsole.ended(code, UTF8ToString(report));
});
// A wait that never ends: the program stops where it is, its last screen shown.
EM_ASYNC_JS(void, PageStop, (), { await new Promise(() => {}); });
// clang-format on

HostKey KeyOf(int page_key) {
  if (page_key < 0) {
    return ClickAt(static_cast<uint8_t>(-page_key / 100), static_cast<uint8_t>(-page_key % 100));
  }
  return {static_cast<uint8_t>(page_key & 0xFF), static_cast<uint32_t>(page_key) >> 8};
}

// The backend that drives the page: the page's side does the work.
class PageBackend : public ConsoleBackend {
 public:
  // The page is the program's from its start to its end.
  void Start() override {}
  // The last screen shown; the page keeps it.
  void Stop(const ScreenModel& last) override { Show(last); }

  uint8_t VideoMode() override { return 3; }

  void Show(const ScreenModel& screen) override {
    PageShow(&screen.cells[0].ch, static_cast<int>(sizeof screen.cells), screen.cursor_x,
             screen.cursor_y, screen.border_color);
  }

  // The page keeps every key in order until it is read; after keys typed
  // ahead have held it for a while, none is waiting until the program has
  // let the page draw and take new ones.
  bool KeyWaiting() override { return PageKeyWaiting() != 0; }

  HostKey ReadKey() override {
    if (PageKeyWaiting() != 0) return KeyOf(PageTakeKey());
    return KeyOf(PageWaitForKey());
  }

  void Bell() override { PageBell(); }
  void StartTone(uint16_t hz) override { PageStartTone(hz); }
  void StopTone() override { PageStopTone(); }
  void Delay(uint16_t ms) override { PageWait(ms); }

  SystemDate Today() override {
    const int today = PageToday();   // yyyymmdd
    return {static_cast<uint16_t>(today / 10000), static_cast<uint8_t>(today / 100 % 100),
            static_cast<uint8_t>(today % 100)};
  }

  // Inside each call: a save another tab made is read, and a refused write
  // fails the save that asked for it.
  RecordFilePrimitives& RecordFiles() override { return PageRecordFiles(); }

  // The page's end screen is where the user sees a report.
  bool ReachesScreen(ReportStream stream) override { return stream == ReportStream::kErrors; }
  void WriteReport(ReportStream stream, std::string_view line) override {
    if (stream == ReportStream::kErrors) report_ = line;
  }

  // After Stop: the page says the program has ended.
  [[noreturn]] void Exit(int code) override {
    PageEnded(code, report_.c_str());
    for (;;) PageStop();
  }

 private:
  std::string report_;
};

}   // namespace

ConsoleBackend& BrowserBackend() {
  static PageBackend backend;
  return backend;
}

}   // namespace quarnelbrook

// The palette, the code page both ways, the scan codes: the page draws and
// reads keys by the console's own tables.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t qb_pc_color(uint8_t color) {
  const quarnelbrook::detail::Rgb rgb = quarnelbrook::detail::kPcPalette[color & 15];
  return static_cast<uint32_t>(rgb.red << 16 | rgb.green << 8 | rgb.blue);   // 0xRRGGBB
}
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t qb_unicode_of_pc(uint8_t code) {
  return quarnelbrook::detail::UnicodeOfPc(code);
}
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t qb_pc_of_unicode(uint32_t ch) {
  return quarnelbrook::detail::PcOfUnicode(static_cast<char32_t>(ch));
}
// The scan code of an extended key, by its place in the console's list of
// keys; 0 past its end.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t qb_scan_code(int key, int shift, int ctrl, int alt) {
  using quarnelbrook::detail::PcKey;
  if (key < 0 || key >= quarnelbrook::detail::kNoKey) return 0;
  return quarnelbrook::detail::ScanCodeOf(static_cast<PcKey>(key), shift != 0, ctrl != 0, alt != 0);
}
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t qb_alt_scan_code(uint8_t ch) {
  return quarnelbrook::detail::AltScanCode(ch);
}

// Whether a tap on the cell answers a prompt or chooses what the program
// marked: the page then leaves a phone's keyboard down.
extern "C" EMSCRIPTEN_KEEPALIVE int qb_click_answers(uint8_t column, uint8_t row) {
  return quarnelbrook::detail::IsAnswerAt(column, row) ? 1 : 0;
}
