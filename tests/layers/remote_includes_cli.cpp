// The service's client lies below the front ends that use it: it must not
// see the command line.
#include "cli/cli.h"
