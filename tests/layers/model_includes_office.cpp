// The in-memory model reaching across into the office backend: must not
// compile.
#include "word/model/model_document.h"
#include "word/libreoffice/office.h"
