// The hidden-object scenes' part of the fairness check, in the same program as the boards' part.
#pragma once

#include <string>
#include <vector>

namespace menu_flow {

// Whether the argument is the scenes' own: one scene in this process (--scene=<step>) or only the scenes
// named (--scenes=0,4), without the boards.
bool IsSceneArgument(const char* argument);
// What that argument asks for; the process's exit code.
int SceneMain(int argc, char** argv, const char* argument);
// Plays the scenes of the steps (every scene when empty), each in a process of its own, and prints their
// table; 1 when a scene fails.
int RunAllScenes(const std::string& self, std::vector<int> steps);

} // namespace menu_flow
