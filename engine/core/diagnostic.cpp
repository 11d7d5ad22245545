// The loaders' diagnostic line on stderr.
#include "engine/core/diagnostic.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// Formats a printf-style message into a string and hands it to a replaceable callback, which
// prints to stderr until another one is set. The callback is a single shared pointer that is never
// null, so a report calls it without a check.
void PrintToStderr(const char* line) {
    fprintf(stderr, "%s\n", line);
}
LoadDiagnosticFn Sink = PrintToStderr;
} // namespace

std::string FormatText(const char* format, va_list args) {
    va_list copy;
    // The measuring vsnprintf uses up its argument list, so it works on a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void ReportLoadFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = FormatText(format, args);
    va_end(args);
    Sink(line.c_str());
}

LoadDiagnosticFn SetLoadDiagnosticSink(LoadDiagnosticFn sink) {
    // The default is reported as null, so handing the result back to this function restores
    // whichever sink was in place.
    LoadDiagnosticFn previous = Sink == PrintToStderr ? nullptr : Sink;
    Sink = sink ? sink : PrintToStderr;
    return previous;
}
