// The log path of an environment: log file, then console or log callback,
// honouring OutputFlag, LogToConsole and LogFile.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "store/objects.h"

namespace vdl {

// Writes text unchanged (the caller supplies any line end).  Nothing is
// written while OutputFlag is 0.  The console part goes through the log
// callback when one is installed, so a line is never printed twice.
void logText(VDLenv* env, const std::string& text);
// logText of text and a line end.
void logLine(VDLenv* env, const std::string& text);

// Opens a log file for appending; an empty name gives no file.  Returns 0 or
// VDL_ERROR_FILE_WRITE with the message in *error.
int openLogFile(const std::string& name, std::shared_ptr<std::FILE>* file, std::string* error);

}  // namespace vdl
