// The PC keyboard's extended keys and the scan codes it gives for them, and
// for Alt with a letter, a digit, '-' or '=': what every backend delivers
// after the 0 of an extended key.
#pragma once

#include <cstdint>

namespace quarnelbrook::detail {

// clang-format off
enum PcKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kNoKey,
};
// clang-format on

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// By PcKey.
inline constexpr ScanCodes kScanCodes[kNoKey] = {
    {59, 84, 94, 104},      // F1
    {60, 85, 95, 105},      // F2
    {61, 86, 96, 106},      // F3
    {62, 87, 97, 107},      // F4
    {63, 88, 98, 108},      // F5
    {64, 89, 99, 109},      // F6
    {65, 90, 100, 110},     // F7
    {66, 91, 101, 111},     // F8
    {67, 92, 102, 112},     // F9
    {68, 93, 103, 113},     // F10
    {133, 135, 137, 139},   // F11
    {134, 136, 138, 140},   // F12
    {71, 71, 119, 151},     // Home
    {72, 72, 141, 152},     // Up
    {73, 73, 132, 153},     // PgUp
    {75, 75, 115, 155},     // Left
    {77, 77, 116, 157},     // Right
    {79, 79, 117, 159},     // End
    {80, 80, 145, 160},     // Down
    {81, 81, 118, 161},     // PgDn
    {82, 82, 146, 162},     // Ins
    {83, 83, 147, 163},     // Del
};

// Ctrl wins over Alt, Alt over Shift, as on the PC.
constexpr uint8_t ScanCodeOf(PcKey key, bool shift, bool ctrl, bool alt) {
  const ScanCodes& codes = kScanCodes[key];
  if (ctrl) return codes.ctrl;
  if (alt) return codes.alt;
  if (shift) return codes.shift;
  return codes.plain;
}

// Alt with a letter (either case), a digit, '-' or '='; 0 for any other
// character.
constexpr uint8_t AltScanCode(uint8_t ch) {
  constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

}   // namespace quarnelbrook::detail
