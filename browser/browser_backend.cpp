#include "browser/browser_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/pc_palette.h"
#include "console/screen_model.h"

namespace quarnelbrook {

using namespace detail;

static_assert(sizeof(Cell) == 2, "the page reads the cells as character and attribute bytes");

namespace {

// The page's side; every call goes to the object console_page.js puts on
// Module before the program starts.
// clang-format off
EM_JS(void, PageShow, (const uint8_t* cells, int size, int cursor_x, int cursor_y, int border), {
  Module.qbConsole.show(HEAPU8.subarray(cells, cells + size), cursor_x, cursor_y, border);
});
EM_JS(int, PageTakeKey, (), { return Module.qbConsole.takeKey(); });
EM_ASYNC_JS(int, PageWaitForKey, (), { return await Module.qbConsole.waitForKey(); });
EM_ASYNC_JS(void, PageWait, (int ms), { await Module.qbConsole.wait(ms); });
EM_JS(void, PageBell, (), { Module.qbConsole.bell(); });
EM_JS(void, PageStartTone, (int hz), { Module.qbConsole.startTone(hz); });
EM_JS(void, PageStopTone, (), { Module.qbConsole.stopTone(); });
EM_JS(int, PageToneLeftOut, (), { return Module.qbConsole.toneLeftOut() ? 1 : 0; });
EM_JS(int, PageToday, (), {
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
});
EM_JS(int, PageKeepSettings, (), { return Module.qbConsole.keepSettings() ? 1 : 0; });
EM_JS(void, PageEnded, (int code, const char* report), {
  Module.qbConsole.ended(code, UTF8ToString(report));
});
// A wait that never ends: the program stops where it is, its last screen shown.
EM_ASYNC_JS(void, PageStop, (), { await new Promise(() => {}); });
// clang-format on

constexpr int kShortWrite = 101;   // nothing of the record reached the storage

class BrowserConsole : public ConsoleBackend {
 public:
  uint8_t VideoMode() override { return 3; }

  // As on the terminal, the calls of one step reach the page together, when
  // the program next waits.
  void Present(const ScreenModel& screen) override {
    shown_ = &screen;
    update_pending_ = true;
  }

  // Keys typed ahead are read before the screen is shown again, as on the
  // terminal; the page keeps every key in order until it is read.
  uint8_t ReadKeyCode() override {
    const int typed_ahead = PageTakeKey();
    if (typed_ahead >= 0) {
      KeepSettings();
      return static_cast<uint8_t>(typed_ahead);
    }
    Flush();
    return static_cast<uint8_t>(PageWaitForKey());
  }

  void Bell() override {
    Flush();
    PageBell();
  }

  void StartTone(uint16_t hz) override {
    Flush();
    PageStartTone(hz);
  }

  void StopTone() override { PageStopTone(); }

  // Within a paste only the first tone sounds (the page decides, as it
  // knows the pastes); the wait of a tone left out is left out with it.
  void Delay(uint16_t ms) override {
    Flush();
    if (PageToneLeftOut()) return;
    PageWait(ms);
  }

  SystemDate Today() override {
    const int today = PageToday();   // yyyymmdd
    return {static_cast<uint16_t>(today / 10000), static_cast<uint8_t>(today / 100 % 100),
            static_cast<uint8_t>(today % 100)};
  }

  [[noreturn]] void Exit(int code, const std::string& report) override {
    if (!ending_) {
      ending_ = true;
      Flush();
    }
    PageEnded(code, report.c_str());
    for (;;) PageStop();
  }

 private:
  // Shows what changed and keeps a settings file the program wrote.
  void Flush() {
    if (update_pending_ && shown_ != nullptr) {
      update_pending_ = false;
      PageShow(&shown_->cells[0].ch, static_cast<int>(sizeof shown_->cells), shown_->cursor_x,
               shown_->cursor_y, shown_->border_color);
    }
    KeepSettings();
  }

  // The settings file lives in the program's memory; the page copies it to
  // the browser's storage when it changed. A record the storage refuses is
  // a failed save, reported as the terminal reports a failed write.
  void KeepSettings() {
    if (!ending_ && !PageKeepSettings()) RunTimeError(kShortWrite, "SaveSettings");
  }

  const ScreenModel* shown_ = nullptr;
  bool update_pending_ = false;
  bool ending_ = false;
};

}   // namespace

ConsoleBackend& BrowserBackend() {
  static BrowserConsole console;
  return console;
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
