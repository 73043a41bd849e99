// The office backend reaching across into the in-memory model: must not
// compile.
#include "word/libreoffice/office.h"
#include "word/model/model_document.h"
