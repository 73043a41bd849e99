// The engine sees every layer below it.
#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "checks/findings.h"
#include "checks/section_checks.h"
#include "engine/validate.h"
#include "text/numbers.h"
#include "word/document.h"
