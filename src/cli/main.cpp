// morvane-cli: the conversion runs of the desktop program without windows,
// batches over many files, and a demo card.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MorvaneVersion.h"
#include "cli/Command.h"
#include "platform/Console.h"
#include "texts/BatchTexts.h"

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

// The exit status after a command: a report that could not be written whole
// is a failure, and a run ended by a signal says so in its status (128 + the
// signal, as a shell would show it).
int Finish(int status) {
    std::cout.flush();
    if (!std::cout) {
        const std::string why = std::strerror(errno);
        std::cerr << "morvane-cli: " << BatchTexte(BatchText::ReportNotWritten, Language::English) << why << '\n';
        if (status == kExitOk) status = kExitFailed;
    }
    if (const int signal = InterruptSignal(); signal != 0) return 128 + signal;
    return status;
}

}  // namespace

}  // namespace morvane::cli

int main(int argc, char** argv) {
    using namespace morvane::cli;
    morvane::UseUtf8Console();
    std::ios::sync_with_stdio(false);
    CLI::App app{"Brings backups (*.par) and parameter sets (*.set) to data version 6.0, in place.", "morvane-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("morvane-cli ") + morvane::kMorvaneVersion);

    std::unique_ptr<Command> commands[] = {MakeConvertCommand(), MakeCardCommand(), MakeInfoCommand(),
                                           MakeSampleCardCommand(), MakeDrivesCommand(),
                                           MakeHistoryCommand(),    MakeUndoCommand(), MakeChangesCommand()};
    std::vector<std::pair<CLI::App*, Command*>> subcommands;
    for (auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        command->Configure(*sub);
        subcommands.emplace_back(sub, command.get());
    }

    const std::vector<std::string> arguments = morvane::Utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvane-cli: " << e.what() << "\nRun 'morvane-cli --help' for usage.\n";
        return kExitUsage;
    }
    morvane::InstallInterruptHandler();
    for (auto& [sub, command] : subcommands)
        if (*sub) return Finish(command->Execute());
    return kExitUsage;
}
