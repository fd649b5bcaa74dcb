// The screen and keyboard library: keys and navigation, output, sounds,
// prompts, colours, text operations, the line editor and the field editors.
#pragma once

#include "screenlib/colors.h"
#include "screenlib/commands.h"
#include "screenlib/navigation.h"
#include "screenlib/prompts.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"
#include "screenlib/text_ops.h"
