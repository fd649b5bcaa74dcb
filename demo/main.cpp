// uidemo: the demonstration program of the screen and date libraries.
#include "demo/main_menu.h"

int main() {
  RunProgram();
}
