// The in-office client finds the office through the word processor alone:
// it must not see the office backend.
#include "word/libreoffice/office.h"
