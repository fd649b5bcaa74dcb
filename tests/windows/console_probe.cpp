// The end-to-end test's eyes in a Windows console, four commands:
//
//   console_probe run STATE PROGRAM   runs PROGRAM in this console and
//       writes to STATE the console's modes and code pages before and after
//       it, and its exit code: "before IN OUT CP OUTCP", "exit CODE",
//       "after IN OUT CP OUTCP", numbers in hex. It then waits for a key,
//       so that the program's last screen can still be read.
//   console_probe read NAME SCREEN   attaches to the console of the running
//       process NAME (other than itself) and writes to SCREEN what its window
//       shows: "window COLUMNS ROWS cursor COLUMN ROW VISIBLE" (1-based),
//       then a line of text for each row (UTF-8), then a line of attributes
//       for each row, two hex digits a cell.
//   console_probe resize NAME COLUMNS ROWS   makes the window and buffer of
//       NAME's console that size, as a user resizing the window would.
//   console_probe break NAME   gives NAME the control event of Ctrl+Break and
//       waits until its handlers have run.
//   console_probe click NAME COLUMN ROW   puts into NAME's console the mouse
//       events of a click of the left button on the cell COLUMN, ROW of its
//       window (1-based): a press and a release there.
//
// Exit status 0, or 2 when the process, the console or the file cannot be
// had (a read before the program is up, say) or a break's handlers do not
// end within 5 s.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void WriteModes(FILE* out, const char* label) {
  DWORD input_mode = 0, output_mode = 0;
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  GetConsoleMode(input, &input_mode);
  GetConsoleMode(output, &output_mode);
  std::fprintf(out, "%s %lx %lx %x %x\n", label, input_mode, output_mode, GetConsoleCP(),
               GetConsoleOutputCP());
  CloseHandle(input);
  CloseHandle(output);
}

int Run(const char* state_path, const char* program) {
  FILE* out = std::fopen(state_path, "wb");
  if (out == nullptr) return 2;
  WriteModes(out, "before");
  std::fflush(out);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command = program;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fclose(out);
    return 2;
  }
  // The program's control events are its own to handle.
  SetConsoleCtrlHandler(nullptr, TRUE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::fprintf(out, "exit %lx\n", code);
  WriteModes(out, "after");
  std::fclose(out);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  SetConsoleMode(input, 0);
  INPUT_RECORD record{};
  DWORD count = 0;
  while (ReadConsoleInputW(input, &record, 1, &count) &&
         !(record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)) {
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

DWORD FindProcess(const char* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, name) == 0 && entry.th32ProcessID != GetCurrentProcessId()) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
}

void AppendUtf8(wchar_t ch, std::string& out) {
  char bytes[4];
  const int n = WideCharToMultiByte(CP_UTF8, 0, &ch, 1, bytes, sizeof bytes, nullptr, nullptr);
  out.append(bytes, static_cast<size_t>(n > 0 ? n : 0));
}

// The screen buffer of NAME's console, attached; INVALID_HANDLE_VALUE when
// there is none.
HANDLE AttachTo(const char* name) {
  const DWORD process = FindProcess(name);
  if (process == 0) return INVALID_HANDLE_VALUE;
  FreeConsole();
  if (!AttachConsole(process)) return INVALID_HANDLE_VALUE;
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

int Resize(const char* name, SHORT columns, SHORT rows) {
  const HANDLE output = AttachTo(name);
  if (output == INVALID_HANDLE_VALUE) return 2;
  // The buffer may never be smaller than the window: whichever of the two
  // steps grows it goes first.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleScreenBufferSize(output, {columns, rows});
  const bool window_set = SetConsoleWindowInfo(output, TRUE, &window) != 0;
  const bool buffer_set = SetConsoleScreenBufferSize(output, {columns, rows}) != 0;
  return window_set && buffer_set ? 0 : 2;
}

// Wine 8.0 refuses GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, ...): its
// server has only Ctrl+C's event (it answers "not implemented"). So the
// event goes in as a console's control event does: a thread of its own in
// the process, running kernelbase's CtrlRoutine, which calls the process's
// handlers in turn. It lies at the same offset from kernelbase's start in
// every process.
int Break(const char* name) {
  const DWORD process_id = FindProcess(name);
  if (process_id == 0) return 2;
  const HMODULE here = GetModuleHandleW(L"kernelbase.dll");
  const FARPROC routine = here != nullptr ? GetProcAddress(here, "CtrlRoutine") : nullptr;
  if (routine == nullptr) return 2;
  BYTE* there = nullptr;   // kernelbase in the other process
  const HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id);
  if (modules == INVALID_HANDLE_VALUE) return 2;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  for (BOOL more = Module32FirstW(modules, &module); more; more = Module32NextW(modules, &module)) {
    if (lstrcmpiW(module.szModule, L"kernelbase.dll") == 0) there = module.modBaseAddr;
  }
  CloseHandle(modules);
  if (there == nullptr) return 2;
  const HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                         PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, process_id);
  if (process == nullptr) return 2;
  const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      there + (reinterpret_cast<BYTE*>(routine) - reinterpret_cast<BYTE*>(here)));
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, start,
                                           reinterpret_cast<void*>(CTRL_BREAK_EVENT), 0, nullptr);
  CloseHandle(process);
  if (thread == nullptr) return 2;
  // Ends when a handler took the event, or with the process when none did.
  const bool ran = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ran ? 0 : 2;
}

int Click(const char* name, SHORT column, SHORT row) {
  const HANDLE output = AttachTo(name);
  if (output == INVALID_HANDLE_VALUE) return 2;
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (input == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info)) return 2;
  const COORD at{static_cast<SHORT>(info.srWindow.Left + column - 1),
                 static_cast<SHORT>(info.srWindow.Top + row - 1)};
  INPUT_RECORD records[2] = {};
  for (INPUT_RECORD& record : records) {
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = at;
  }
  records[0].Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  DWORD written = 0;
  return WriteConsoleInputW(input, records, 2, &written) && written == 2 ? 0 : 2;
}

int Read(const char* name, const char* screen_path) {
  const HANDLE output = AttachTo(name);
  if (output == INVALID_HANDLE_VALUE) return 2;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleScreenBufferInfo(output, &info) || !GetConsoleCursorInfo(output, &cursor)) {
    return 2;
  }
  const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<size_t>(columns * rows));
  SMALL_RECT area = info.srWindow;
  if (!ReadConsoleOutputW(output, cells.data(), {columns, rows}, {0, 0}, &area)) return 2;

  FILE* out = std::fopen(screen_path, "wb");
  if (out == nullptr) return 2;
  std::fprintf(out, "window %d %d cursor %d %d %d\n", columns, rows,
               info.dwCursorPosition.X - info.srWindow.Left + 1,
               info.dwCursorPosition.Y - info.srWindow.Top + 1, cursor.bVisible ? 1 : 0);
  for (int row = 0; row < rows; ++row) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
      AppendUtf8(cells[static_cast<size_t>(row * columns + column)].Char.UnicodeChar, text);
    }
    std::fprintf(out, "%s\n", text.c_str());
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      std::fprintf(out, "%02x",
                   cells[static_cast<size_t>(row * columns + column)].Attributes & 0xFF);
    }
    std::fprintf(out, "\n");
  }
  std::fclose(out);
  return 0;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "run") return Run(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "read") return Read(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "break") return Break(argv[2]);
  if (argc == 5 && std::string(argv[1]) == "click") {
    return Click(argv[2], static_cast<SHORT>(std::atoi(argv[3])),
                 static_cast<SHORT>(std::atoi(argv[4])));
  }
  if (argc == 5 && std::string(argv[1]) == "resize") {
    return Resize(argv[2], static_cast<SHORT>(std::atoi(argv[3])),
                  static_cast<SHORT>(std::atoi(argv[4])));
  }
  std::fprintf(stderr,
               "usage: console_probe run STATE PROGRAM | read NAME SCREEN | "
               "resize NAME COLUMNS ROWS | break NAME\n");
  return 2;
}
