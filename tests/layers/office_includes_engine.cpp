// The office backend reaching up into the engine: must not compile.
#include "word/libreoffice/office.h"
#include "engine/validate.h"
