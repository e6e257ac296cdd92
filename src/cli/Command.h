#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "texts/Texte.h"

namespace morvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// --check: nothing failed, and a file is left to convert.
inline constexpr int kExitWouldConvert = 3;

// One command of morvane-cli: its name and description, its options, and what it does.
class Command {
public:
    virtual ~Command() = default;
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    // Adds the command's options and arguments to its subcommand.
    virtual void Configure(CLI::App& command) = 0;
    // Runs the command once its options are parsed; returns the exit status.
    virtual int Execute() = 0;
    // A command that only reads stops quietly when the reader of its report
    // goes away; one that writes files says that its report was cut.
    virtual bool OnlyReads() const { return false; }
};

std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeCardCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeSampleCardCommand();
std::unique_ptr<Command> MakeDrivesCommand();
std::unique_ptr<Command> MakeHistoryCommand();
std::unique_ptr<Command> MakeUndoCommand();
std::unique_ptr<Command> MakeChangesCommand();

// --lang de|en|fr, stored as its code.
void AddLanguageOption(CLI::App& command, std::string& code);
Language LanguageOfCode(const std::string& code);

// A refusal or an error: on standard error, after the program's name.
void Refuse(std::string_view message);

}  // namespace morvane::cli
