// A section check that reaches up into the engine: must not compile.
#include "checks/section_checks.h"
#include "engine/validate.h"
