// The model file formats.  A reader fills a fresh model state (model name,
// sense, objective constant, columns, rows, quadratic parts, SOS and general
// constraints) or throws ParseError; a writer returns the text of the model
// as of its last update.
#pragma once
#include <string>
#include <string_view>

#include "store/model.h"

namespace vdl {

void readMps(std::string_view text, ModelState& out);
std::string writeMps(ModelState& s, bool genericNames);

void readLp(std::string_view text, ModelState& out);
std::string writeLp(ModelState& s, bool genericNames);

}  // namespace vdl
