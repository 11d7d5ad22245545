// The program's entry: installs the rooms into each other, then runs.
#include "frontend/program/install_rooms.h"
#include "frontend/shell/shell.h"

int main(int argc, char** argv) {
    InstallRooms();
    return RunApplication(argc, argv);
}
