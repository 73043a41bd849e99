// The office backend reaching up into the checks: must not compile.
#include "word/libreoffice/office.h"
#include "checks/run_state.h"
