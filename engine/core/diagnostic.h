// The line a loader writes on stderr about content it refused (a package, strings.txt): the file and what
// was wrong with it, so that "Can't load data!" is never all a player or a content author gets to see.
#pragma once

#include <cstdarg>
#include <string>

// Writes one line (the newline is added) to stderr, or to the sink a test or a fuzzer installed.
void ReportLoadFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LoadDiagnosticFn = void (*)(const char* line);
// Replaces stderr as the place of the lines; null restores it. The sink it replaced (null for stderr).
LoadDiagnosticFn SetLoadDiagnosticSink(LoadDiagnosticFn sink);

// The text of a printf format with its arguments.
std::string FormatText(const char* format, va_list args);
