// What the parts of the fairness check share: a level played in a process of its own that prints its row,
// and many such processes side by side.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace menu_flow {

// Runs command (this program with one level's argument), handing the text after "ROW " of each such line
// to read (true when it could read it); whatever else the process printed goes to said. True when the
// process ended well and its row was read.
template <typename ReadRow> bool RunRowProcess(const std::string& command, ReadRow read, std::string* said) {
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return false;
    char line[1024];
    bool read_row = false;
    while (fgets(line, sizeof line, out)) {
        if (strncmp(line, "ROW ", 4) == 0)
            read_row = read(line + 4);
        else
            *said += line;
    }
    return pclose(out) == 0 && read_row;
}

// play(item) for every item, LEVELS_JOBS at once (6 unless set); the rows in the items' order.
template <typename Row, typename Play>
std::vector<Row> PlaySideBySide(const std::vector<int>& items, Play play) {
    int jobs = getenv("LEVELS_JOBS") ? std::max(1, atoi(getenv("LEVELS_JOBS"))) : 6;
    std::vector<Row> rows(items.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < items.size();) rows[i] = play(items[i]);
        });
    for (std::thread& worker : workers) worker.join();
    return rows;
}

// The numbers of a comma-separated list ("3,4,12").
inline std::vector<int> NumberList(const char* text) {
    std::vector<int> numbers;
    std::istringstream in(text);
    for (std::string number; std::getline(in, number, ',');) numbers.push_back(atoi(number.c_str()));
    return numbers;
}

// This program's own path, for the processes that each play one level; empty when it cannot be read.
inline std::string SelfPath() {
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return error ? std::string() : self;
}

// The one test that plays a level in this process; its exit code.
inline int RunOneTest(int argc, char** argv, const char* test) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(filter) = test;
    return RUN_ALL_TESTS();
}

} // namespace menu_flow
