// The report reaching up into the command line: must not compile.
#include "report/json_text.h"
#include "cli/exit_status.h"
