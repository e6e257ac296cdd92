#pragma once

// Runs the built morvane-cli and captures what it prints.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace morvane::testing {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& text) {
#ifdef _WIN32
    return "\"" + text + "\"";
#endif
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `arguments` is appended to the command line as it stands (quote paths with Quote).
// `launcher`, when given, starts the program (a time limit: "timeout -s KILL 60").
inline CliResult RunCli(const std::string& arguments, const std::filesystem::path& scratch,
                        const std::string& launcher = {}) {
    const auto outFile = scratch / "cli.out";
    const auto errFile = scratch / "cli.err";
    const std::string command = (launcher.empty() ? std::string() : launcher + " ") + Quote(MORVANE_CLI) + " " +
                                arguments + " >" + Quote(outFile.string()) + " 2>" + Quote(errFile.string());
#ifdef _WIN32
    // cmd.exe drops the outermost pair of quotes of a command line that starts with one.
    const int raw = std::system(("\"" + command + "\"").c_str());
#else
    const int raw = std::system(command.c_str());
#endif
    CliResult result;
#ifdef _WIN32
    result.exitCode = raw;
#else
    result.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    const auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    result.out = slurp(outFile);
    result.err = slurp(errFile);
#ifdef _WIN32
    // The console's line ends; the tests compare lines.
    for (std::string* text : {&result.out, &result.err})
        for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;) text->erase(at, 1);
#endif
    return result;
}

}  // namespace morvane::testing
