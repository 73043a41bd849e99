// The in-office front end sees the engine and the office's interface.
#include "engine/validate.h"
#include "inoffice/in_office_run.h"
#include "inoffice/run_proposal.h"
#include "word/libreoffice/office.h"
