// A text helper that reaches up into the catalogues: must not compile.
#include "text/strings.h"
#include "catalogues/messages.h"
