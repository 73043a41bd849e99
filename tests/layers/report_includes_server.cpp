// The report reaching up into the service: must not compile.
#include "report/json_text.h"
#include "server/service.h"
