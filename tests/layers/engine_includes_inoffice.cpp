// The engine reaching up into the in-office front end: must not compile.
#include "engine/validate.h"
#include "inoffice/run_proposal.h"
