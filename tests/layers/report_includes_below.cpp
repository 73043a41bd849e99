// The report sees the engine and every layer below it.
#include "catalogues/front_end_words.h"
#include "checks/run_state.h"
#include "engine/review_comments.h"
#include "engine/run_result.h"
#include "report/batch_report.h"
#include "report/run_report.h"
#include "text/cp1251.h"
