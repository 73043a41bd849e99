// The service's client sees the engine, the office's look at a file and the
// safe writing.
#include "engine/validate.h"
#include "remote/server_client.h"
#include "word/libreoffice/document_kind.h"
#include "word/safe_write.h"
