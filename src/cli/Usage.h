#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "texts/CliTexts.h"

namespace morvane::cli {

// A usage error found by the program's own checks of an argument: what is
// wrong and the values its text names, worded in the user's language where
// the error is told.
struct UsageProblem {
    CliText text;
    std::vector<std::string> values;
};

// The language of the messages, read before the command line is parsed so
// that even an error before --lang speaks it: the last --lang with a known
// code wins, as the parsed option does; German otherwise.
Language ScanLanguage(const std::vector<std::string>& arguments);

// The names among `names` close enough to `given` to be what was meant: a
// few letters apart, or `given` the start of one. Never more than a guess to
// show; nothing is run on it.
std::vector<std::string> NearNames(std::string_view given, const std::vector<std::string>& names);

// Checks added to an option or argument; each refuses with a UsageProblem
// naming the option. An empty path or folder (an unset variable in a script)
// would otherwise name the current folder.
CLI::Option* RefuseEmpty(CLI::Option* option);
CLI::Option* LanguageCodes(CLI::Option* option);
CLI::Option* CountFrom(CLI::Option* option, unsigned least, unsigned most);

// The text of a parse error of `app` in `language`, without the program's
// name. `command`: the command given, when one was (for the hint to its help).
std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& app, const std::string& command,
                           Language language);
std::string UsageErrorText(const UsageProblem& problem, const std::string& command, Language language);

// The arguments before the command that the program itself does not take;
// --lang is read by ScanLanguage wherever it stands.
std::vector<std::string> UnknownOfTheProgram(const CLI::App& app);

// What `morvane-cli` alone shows: how to call it and the commands.
std::string ShortHelp(const CLI::App& app, Language language);

// The help of `app` and of its commands in `language`: their descriptions,
// their options' and the headings CLI11 writes.
void WordHelp(CLI::App& app, Language language);

}  // namespace morvane::cli
