// The checks see the catalogues, the text helpers and the document interface.
#include "catalogues/technology_areas.h"
#include "checks/table_helpers.h"
#include "text/strings.h"
#include "word/document.h"
