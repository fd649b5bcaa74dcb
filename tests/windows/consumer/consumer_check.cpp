// consumer_check: a date typed into the date field on the virtual console,
// and the Windows backend linked in beside it. Needs no console; exits 1
// when a check fails.
#include <cstdio>

#include "console/console.h"
#include "datelib/datelib.h"
#include "screenlib/screenlib.h"
#include "testing/virtual_backend.h"
#include "windows/windows_backend.h"

using namespace quarnelbrook;

int main() {
  // A program chooses this one to run in a console; here it is only linked.
  ConsoleBackend* const windows_console = &WindowsBackend();
  VirtualBackend backend;
  backend.Type("12251990\r");
  UseBackend(&backend);
  InitConsole();
  DateRec date = NullDate;
  EditDate(date, 10, 5);
  const bool ok = windows_console != nullptr && date.Year == 1990 && date.Month == 12 &&
                  date.Day == 25 && DaysBetween(date, DateRec{1991, 12, 25}) == 365;
  std::printf("%s\n", ok ? "consumer_check: passed" : "consumer_check: FAILED");
  return ok ? 0 : 1;
}
