/*
 * Passes the public reset call on to the console's own state.
 */
#include "testing/testing.h"

#include "console/screen_model.h"

namespace quarnelbrook {

void ResetScreenModel() {
  detail::ResetConsole();
}

}   // namespace quarnelbrook
