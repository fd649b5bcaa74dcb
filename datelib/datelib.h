// The date library: the date record and its tables, calendar arithmetic,
// date texts and the date field.
#pragma once

#include "datelib/calendar.h"
#include "datelib/date_field.h"
#include "datelib/date_record.h"
#include "datelib/date_text.h"
