// The classic boards' part of the fairness check, in the same program as the story boards' part.
#pragma once

#include <string>
#include <vector>

namespace menu_flow {

// Whether the argument is the classic boards' own: one board in this process (--classic-board=<n>) or only
// the boards named (--classic-boards=0,1), without the story boards and scenes.
bool IsClassicArgument(const char* argument);
// What that argument asks for; the process's exit code.
int ClassicMain(int argc, char** argv, const char* argument);
// Plays the classic boards (all sixty when empty), each in a process of its own, and prints their table; 1
// when a board fails.
int RunAllClassic(const std::string& self, std::vector<int> boards);

} // namespace menu_flow
