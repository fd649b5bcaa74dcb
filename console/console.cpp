// The console services over the screen model. Each operation changes the
// model by the PC's rules and then asks the backend to show it.
#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console_backend.h"
#include "console/screen_model.h"

namespace quarnelbrook {

using namespace detail;

namespace {

ScreenModel screen;
ConsoleBackend* backend = nullptr;
bool scan_code_next = false;   // the key after a 0 is a scan code, never a break

// A program names its backend before it starts the console; running on
// none is a mistake in the program, not a condition to recover from.
ConsoleBackend& Backend() {
  if (backend == nullptr) {
    std::fputs("console: no backend chosen (UseBackend before InitConsole)\n", stderr);
    std::abort();
  }
  return *backend;
}

void PresentScreen() {
  Backend().Present(screen);
}

void BlankRow(int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    screen.At(column, row) = Cell{' ', screen.attribute};
  }
}

void ScrollUp() {
  std::copy(screen.cells.begin() + kScreenColumns, screen.cells.end(), screen.cells.begin());
  screen.MarkAllRows();
  BlankRow(kScreenRows);
}

void LineFeed() {
  if (screen.cursor_y < kScreenRows) {
    ++screen.cursor_y;
  } else {
    ScrollUp();
  }
}

// One character by the console's rules; the caller shows the result.
void PutChar(uint8_t ch) {
  switch (ch) {
    case 7:
      Backend().Bell();
      return;
    case 8:
      if (screen.cursor_x > 1) --screen.cursor_x;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      screen.cursor_x = 1;
      return;
    default:
      screen.At(screen.cursor_x, screen.cursor_y) = Cell{ch, screen.attribute};
      if (screen.cursor_x < kScreenColumns) {
        ++screen.cursor_x;
      } else {
        screen.cursor_x = 1;
        LineFeed();
      }
  }
}

void PutPadded(std::string_view text, uint8_t width) {
  for (size_t pad = text.size(); pad < width; ++pad) PutChar(' ');
  for (char c : text) PutChar(static_cast<uint8_t>(c));
  PresentScreen();
}

}   // namespace

uint64_t detail::NewRowStamp() {
  static uint64_t last = 0;
  return ++last;
}

std::string detail::ScreenModel::RowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(At(column, row).ch));
  }
  return text;
}

const ScreenModel& detail::Screen() {
  return screen;
}

void detail::ResetConsole() {
  screen = ScreenModel{};
  scan_code_next = false;
}

void UseBackend(ConsoleBackend* chosen) {
  backend = chosen;
}

void InitConsole() {
  ConsoleBackend& out = Backend();
  out.Start();
  const uint8_t mode = out.VideoMode();
  // A graphics mode would be switched to colour text; only text modes exist here.
  screen.video_mode = (mode == 7) ? 7 : 3;
  const uint8_t under_cursor = screen.At(screen.cursor_x, screen.cursor_y).attribute;
  screen.attribute = under_cursor & 0x7F;
  screen.break_check = true;
  PresentScreen();
}

void SetBreakCheck(bool on) {
  screen.break_check = on;
}

void ClearScreen() {
  for (Cell& cell : screen.cells) cell = Cell{' ', screen.attribute};
  screen.MarkAllRows();
  screen.cursor_x = 1;
  screen.cursor_y = 1;
  PresentScreen();
}

void ClearEol() {
  for (int column = screen.cursor_x; column <= kScreenColumns; ++column) {
    screen.At(column, screen.cursor_y) = Cell{' ', screen.attribute};
  }
  PresentScreen();
}

void GotoXY(uint8_t column, uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  screen.cursor_x = column;
  screen.cursor_y = row;
  PresentScreen();
}

uint8_t WhereX() {
  return screen.cursor_x;
}
uint8_t WhereY() {
  return screen.cursor_y;
}

void SetTextColor(uint8_t color) {
  const uint8_t background = BackgroundOf(screen.attribute);
  screen.attribute = MakeAttribute(color & 15, background, color > 15);
}

void SetTextBackground(uint8_t color) {
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x8F) | ((color & 7) << 4));
}

void WriteText(std::string_view text, uint8_t width) {
  PutPadded(text, width);
}

void WriteChar(char ch, uint8_t width) {
  PutPadded(std::string_view(&ch, 1), width);
}

void WriteInt(int32_t value, uint8_t width) {
  PutPadded(IntToText(value, width), 0);
}

void WriteReal(double value, uint8_t width, uint8_t decimals) {
  PutPadded(RealToText(value, width, decimals), 0);
}

void WriteLine() {
  PutChar(13);
  PutChar(10);
  PresentScreen();
}

char ReadKey() {
  const uint8_t key = Backend().ReadKeyCode();
  const bool is_scan_code = scan_code_next;
  scan_code_next = !is_scan_code && key == 0;
  if (key == 3 && !is_scan_code && screen.break_check) ExitProgram(255);
  return static_cast<char>(key);
}

void StartTone(uint16_t hz) {
  Backend().StartTone(hz);
}
void StopTone() {
  Backend().StopTone();
}
void Delay(uint16_t ms) {
  Backend().Delay(ms);
}

uint8_t GetVideoMode() {
  return screen.video_mode;
}

void SetBorderColor(uint8_t color) {
  screen.border_color = color & 15;
  PresentScreen();
}

SystemDate GetSystemDate() {
  return Backend().Today();
}

bool RecordFileExists(std::string_view name, int& error) {
  return detail::RecordStoreExists(Backend().RecordFiles(), name, error);
}

int ReadRecordFile(std::string_view name, std::span<uint8_t> record) {
  return detail::RecordStoreRead(Backend().RecordFiles(), name, record);
}

int WriteRecordFile(std::string_view name, std::span<const uint8_t> record) {
  return detail::RecordStoreWrite(Backend().RecordFiles(), name, record);
}

void ExitProgram(int code) {
  Backend().Stop();
  Backend().Exit(code, std::string());
  std::abort();   // a backend's Exit never returns
}

std::string RunTimeErrorLine(int code, std::string_view place) {
  std::string number = std::to_string(code < 0 ? -code : code);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return "Runtime error " + number + " at " + std::string(place) + ".";
}

void RunTimeError(int code, std::string_view place) {
  Backend().Stop();
  Backend().Exit(code, RunTimeErrorLine(code, place));
  std::abort();
}

}   // namespace quarnelbrook
