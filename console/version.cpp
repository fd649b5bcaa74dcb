/*
 * Returns the version text that a macro fixes at compile time.
 */
#include "console/version.h"

namespace quarnelbrook {

const char* Version() {
  return QUARNELBROOK_VERSION_STRING;
}

}   // namespace quarnelbrook
