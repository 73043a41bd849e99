// The report reaching up into the window: must not compile.
#include "report/json_text.h"
#include "app/main_window.h"
