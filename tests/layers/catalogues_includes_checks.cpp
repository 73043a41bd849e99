// A catalogue that reaches up into the checks: must not compile.
#include "catalogues/messages.h"
#include "checks/run_state.h"
