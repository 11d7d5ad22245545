// Fills the shell's screen table and hooks from the rooms below it: the program's main does it before it runs,
// and the end-to-end tests and benchmarks before they step the main loop themselves.
#pragma once

void InstallRooms();
