// A section check that reaches into the office backend: must not compile.
#include "checks/section_checks.h"
#include "word/libreoffice/office.h"
