// The screen and keyboard library: keys and navigation, output, sounds,
// prompts, colours, text operations, the line editor and the field editors.
#pragma once

#include "screenlib/click_areas.h"
#include "screenlib/colors.h"
#include "screenlib/commands.h"
#include "screenlib/integer_field.h"
#include "screenlib/line_editor.h"
#include "screenlib/navigation.h"
#include "screenlib/prompts.h"
#include "screenlib/real_field.h"
#include "screenlib/screen_output.h"
#include "screenlib/sounds.h"
#include "screenlib/text_field.h"
#include "screenlib/text_ops.h"
#include "screenlib/yes_no_field.h"
