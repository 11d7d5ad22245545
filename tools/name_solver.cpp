// Makes a readable resource name with a given id (see tools/name_solve.h).
//
//   name_solver <id> <prefix>      prints the name, e.g. name_solver 0xa89e597f WindowTitle_
#include "tools/name_solve.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: name_solver <id> <prefix>\n");
        return 2;
    }
    char* end = nullptr;
    unsigned long long id = strtoull(argv[1], &end, 0);
    if (!end || *end || id > 0xFFFFFFFFull) {
        fprintf(stderr, "name_solver: %s is not a 32-bit id\n", argv[1]);
        return 2;
    }
    std::string name = SolveName(uint32_t(id), argv[2]);
    if (name.empty()) {
        fprintf(stderr, "name_solver: no name found for %s\n", argv[1]);
        return 1;
    }
    printf("%s\n", name.c_str());
    return 0;
}
