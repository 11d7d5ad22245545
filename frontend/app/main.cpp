// The program's entry: fills the shell's screen table and hooks from the rooms above it, then runs.
#include "frontend/app/install_rooms.h"

int main(int argc, char** argv) {
    InstallRooms();
    return RunApplication(argc, argv);
}
