#pragma once

// Runs the built morvane-cli with its output captured, for the command-line tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "support/TestImages.h"

namespace morvane::testing {

struct CliRun {
    int exit = -1;
    std::string out;
    std::string err;
};

inline std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `arguments` as a shell would take them; quote paths with Quoted().
inline CliRun RunCli(const std::string& arguments) {
    TempDir capture;
    const auto out = capture / "out.txt";
    const auto err = capture / "err.txt";
    std::string command = Quoted(MORVANE_CLI) + " " + arguments + " >" + Quoted(out) + " 2>" + Quoted(err);
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd.exe strips one pair of quotes around the whole line
#endif
    const int raw = std::system(command.c_str());
    CliRun run;
#ifdef _WIN32
    run.exit = raw;
#else
    run.exit = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

}  // namespace morvane::testing
