// The in-memory model sees the document interface.
#include "word/model/model_word_processor.h"
#include "word/safe_write.h"
