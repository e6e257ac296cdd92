// morvane-cli: the conversion runs of the desktop program without windows,
// batches over many files, and a demo card.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "cli/Command.h"

namespace morvane::cli {

void AddLanguageOption(CLI::App& command, std::string& code) {
    command.add_option("--lang", code, "Language of the report: de (default), en or fr")
        ->check(CLI::IsMember({"de", "en", "fr"}));
}

Language LanguageOfCode(const std::string& code) {
    static const std::map<std::string, Language> kLanguages = {
        {"de", Language::German}, {"en", Language::English}, {"fr", Language::French}};
    const auto found = kLanguages.find(code);
    return found == kLanguages.end() ? Language::German : found->second;
}

namespace {

// The arguments as UTF-8, the encoding every path and text of the program is in.
// Windows hands main() the ANSI code page, which cannot hold every file name,
// so there they are taken from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace

}  // namespace morvane::cli

int main(int argc, char** argv) {
    using namespace morvane::cli;
#ifdef _WIN32
    // The texts are UTF-8; a console in its OEM code page would garble the accents.
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::ios::sync_with_stdio(false);
    CLI::App app{"Brings backups (*.par) and parameter sets (*.set) to data version 6.0, in place.", "morvane-cli"};
    app.require_subcommand(1);

    std::unique_ptr<Command> commands[] = {MakeConvertCommand(), MakeCardCommand(), MakeInfoCommand(),
                                           MakeSampleCardCommand(), MakeDrivesCommand()};
    std::vector<std::pair<CLI::App*, Command*>> subcommands;
    for (auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        command->Configure(*sub);
        subcommands.emplace_back(sub, command.get());
    }

    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvane-cli: " << e.what() << "\nRun 'morvane-cli --help' for usage.\n";
        return kExitUsage;
    }
    for (auto& [sub, command] : subcommands)
        if (*sub) return command->Execute();
    return kExitUsage;
}
