// Console services: an 80x25 PC-style colour text screen, the keyboard, the
// speaker, the clock, today's date, number conversions and program exit.
//
// Every output operation changes the screen model (console/screen_model.h);
// the installed backend shows it when the program next waits (for a key, a
// delay, a tone or the bell) or ends. Columns and rows are
// 1-based: column 1-80, row 1-25.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarnelbrook {

// ---------------------------------------------------------------------------
// Set-up

// Prepares the screen: text mode 80x25, the current colours taken from the
// cell under the cursor without blinking. Uses the backend installed with
// UseBackend (console/console_backend.h); a program chooses one before this.
void InitConsole();

// With `on` false, Ctrl-C and the break key arrive as key code 3 and the
// program goes on. With it true (the state after InitConsole), a 3 read by
// ReadKey ends the program with exit code kBreakExitCode.
void SetBreakCheck(bool on);
inline constexpr int kBreakExitCode = 255;

// ---------------------------------------------------------------------------
// Screen output. All of it goes to the cursor in the current colours.

// Blanks the whole screen in the current colours; cursor to 1, 1.
void ClearScreen();

// Blanks from the cursor to column 80 in the current colours; cursor stays.
void ClearEol();

// Moves the cursor; a position off the screen leaves it where it is.
void GotoXY(uint8_t column, uint8_t row);

uint8_t WhereX();   // cursor column, 1-80
uint8_t WhereY();   // cursor row, 1-25

// Text colour 0-15; above 15 the colour modulo 16, blinking. Keeps the
// background.
void SetTextColor(uint8_t color);

// Background colour modulo 8. Keeps the text colour and blinking.
void SetTextBackground(uint8_t color);

// Writes at the cursor, right-aligned in `width` (a wider value is never
// cut). Code 7 rings the bell and writes nothing, 8 moves left but not past
// column 1, 13 goes to column 1, 10 goes down a row; every other code is a
// character. Output wraps after column 80 and scrolls at row 25, the new
// bottom row blank in the current colours.
void WriteText(std::string_view text, uint8_t width = 0);
void WriteChar(char ch, uint8_t width = 0);
void WriteInt(int32_t value, uint8_t width = 0);
void WriteReal(double value, uint8_t width, uint8_t decimals);

// Writes characters 13 and 10: column 1 of the next row.
void WriteLine();

// ---------------------------------------------------------------------------
// Keyboard, speaker, time, display and date

// Waits for a key; no echo. An extended key gives 0 and then, at the next
// call, its scan code. Ctrl-C and the break key give 3.
char ReadKey();

void StartTone(uint16_t hz);   // speaker on
void StopTone();               // speaker off
void Delay(uint16_t ms);       // waits; keys typed meanwhile are kept

// The current video mode: 3 for colour text, 7 for monochrome text.
uint8_t GetVideoMode();

// Colour of the area around the 80x25 screen, 0-15.
void SetBorderColor(uint8_t color);

struct SystemDate {
  uint16_t year;
  uint8_t month;   // 1-12
  uint8_t day;     // 1-31
};
// Today's date from the operating system (the backend's date in tests).
SystemDate GetSystemDate();

// ---------------------------------------------------------------------------
// Record files: small files of the program's own, named relative to where it
// runs (the working directory; the page's storage in a browser). Error
// numbers are the system's, with these two of the record files' own.

inline constexpr int kShortRead = 100;    // the file holds fewer bytes than the record
inline constexpr int kShortWrite = 101;   // the file took fewer bytes than the record

// Whether `name` is a record file that opens for reading and writing (a
// regular file). Creates nothing and never waits. `error` is 0, or the
// error number of a failure to report.
bool RecordFileExists(std::string_view name, int& error);

// Fills `record` from the start of the file: 0, kShortRead when the file
// holds fewer bytes, or the error number.
int ReadRecordFile(std::string_view name, std::span<uint8_t> record);

// Makes the file hold exactly `record`, durably; on failure it keeps its
// old contents whole. 0, kShortWrite when fewer bytes could be written, or
// the error number.
int WriteRecordFile(std::string_view name, std::span<const uint8_t> record);

// ---------------------------------------------------------------------------
// Conversions. They never depend on the locale.

// The longest text any conversion gives; a longer result keeps its first
// characters, as does one longer than the `capacity` its caller asks for.
inline constexpr uint8_t kMaxTextLength = 255;

// Decimal form of the value, right-aligned in `width`, never cut.
std::string IntToText(int32_t value, uint8_t width = 0, uint8_t capacity = kMaxTextLength);

// Fixed-point form: "-" for a negative value, the integer digits ("0" below
// 1), and for `decimals` above 0 a point and that many digits, rounded half
// away from zero. At most 11 significant digits, the later ones 0; decimals
// above 11 count as 11. Right-aligned in `width`.
std::string RealToText(double value, uint8_t width, uint8_t decimals,
                       uint8_t capacity = kMaxTextLength);

// The result of reading a number from a text. `error_position` is 0 when the
// whole text is the number; otherwise it is the 1-based position of the
// first character that does not fit, or the length plus 1 when the text
// ends too soon (1 for the empty text), and the value is 0. Texts longer
// than kMaxTextLength are read as their first kMaxTextLength characters.
template <typename T>
struct Conversion {
  T value;
  uint16_t error_position;
};

// Leading blanks, an optional "+" or "-", one or more digits; the value must
// fit in 32 bits. Callers take the low 16 bits.
Conversion<int32_t> TextToInt(std::string_view text);

// Leading blanks, an optional sign, one or more digits, optionally "." and
// one or more digits, optionally "E" or "e", an optional sign and digits
// (exponent under 64). A number beyond the range of double is an error.
Conversion<double> TextToReal(std::string_view text);

// ---------------------------------------------------------------------------
// Ending the program

// Ends the program with the exit code; the screen stays as it is.
[[noreturn]] void ExitProgram(int code);

// Reports a failed console or file operation and ends the program with
// `code` as the exit code. The report reads "Runtime error NNN at PLACE."
// with the number in at least three digits.
[[noreturn]] void RunTimeError(int code, std::string_view place);

// The report line RunTimeError prints, without a line end.
std::string RunTimeErrorLine(int code, std::string_view place);

}   // namespace quarnelbrook
