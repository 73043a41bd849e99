// The report reaching up into the in-office front end: must not compile.
#include "report/json_text.h"
#include "inoffice/run_proposal.h"
