// The in-office front end sees the engine and the word processor's in-office
// runner.
#include "engine/validate.h"
#include "inoffice/in_office_run.h"
#include "inoffice/run_proposal.h"
#include "word/in_office_runner.h"
