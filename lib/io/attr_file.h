// Attribute files of a model: reading queues the values read (as attribute
// writes do), writing renders the model's values as text.
#pragma once
#include <string>
#include <string_view>

#include "io/file.h"
#include "store/model.h"

namespace vdl {

// Throws ParseError for a malformed text; otherwise returns 0 or the error
// code of a refused value (recorded on the model), with nothing queued.
int readAttrFile(VDLmodel* model, FileKind kind, std::string_view text);
// Returns 0 or an error code recorded on the model.
int writeAttrFile(VDLmodel* model, FileKind kind, std::string& out);

}  // namespace vdl
