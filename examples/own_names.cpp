// own_names: a program with its own global Delay, ClearScreen and Cell,
// names the libraries use too, linked against the installed libraries. It
// runs a field on the virtual console and exits 1 if anything is off.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "screenlib/screenlib.h"
#include "testing/testing.h"

struct Cell {   // this program's own grid cell
  int value = 0;
};

std::vector<Cell> grid(4);
int delays = 0;

void Delay(int ms) {
  delays += ms;
}

void ClearScreen() {
  for (Cell& cell : grid) cell = Cell{};
}

int main() {
  quarnelbrook::VirtualBackend backend;
  quarnelbrook::UseBackend(&backend);
  quarnelbrook::InitConsole();
  quarnelbrook::SetBreakCheck(false);
  quarnelbrook::ClearScreen();
  backend.Type("42\r");
  int16_t value = 0;
  quarnelbrook::FieldNo = 1;
  quarnelbrook::EditInteger(value, 3, 10, 5);

  grid[0].value = value;
  Delay(5);
  ClearScreen();
  const bool ok = value == 42 && quarnelbrook::FieldNo == 2 && grid[0].value == 0 && delays == 5;
  std::puts(ok ? "own names: ok" : "own names: FAILED");
  return ok ? 0 : 1;
}
