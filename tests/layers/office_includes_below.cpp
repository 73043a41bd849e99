// The office backend sees the document interface and the text helpers.
#include "text/cp1251.h"
#include "word/libreoffice/office.h"
#include "word/result.h"
#include "word/safe_write.h"
