// morvane-cli: the conversion runs of the desktop program without windows,
// batches over many files, and a demo card.
#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MorvaneVersion.h"
#include "cli/Command.h"
#include "cli/Usage.h"
#include "platform/Console.h"
#include "texts/BatchTexts.h"
#include "texts/HistoryTexts.h"

namespace morvane::cli {

void AddLanguageOption(CLI::App& command, std::string& code) {
    LanguageCodes(command.add_option("--lang", code, "Language of the report: de (default), en or fr"));
}

Language LanguageOfCode(const std::string& code) {
    static const std::map<std::string, Language> kLanguages = {
        {"de", Language::German}, {"en", Language::English}, {"fr", Language::French}};
    const auto found = kLanguages.find(code);
    return found == kLanguages.end() ? Language::German : found->second;
}

void Refuse(std::string_view message) { std::cerr << "morvane-cli: " << message << '\n'; }

namespace {

// The exit status after a command: a report that could not be written whole
// is a failure, and a run ended by a signal says so in its status (128 + the
// signal, as a shell would show it). A reader that went away (`history |
// head`) is no failure of a command that only reads: it stops quietly. One
// that writes files has finished the files in hand and says the report is cut.
int Finish(const Command& command, int status, Language language) {
    std::cout.flush();
    if (const OutputFault fault = StandardOutputFault(); fault.failed) {
        if (fault.readerGone && command.OnlyReads()) return status;
        if (fault.readerGone)
            Refuse(CliTexte(CliText::ReportCut, language));
        else
            Refuse(std::string(BatchTexte(BatchText::ReportNotWritten, language)) + fault.why);
        if (status == kExitOk) status = kExitFailed;
    }
    if (const int signal = InterruptSignal(); signal != 0) return 128 + signal;
    return status;
}

// The first argument that is neither an option nor the language of --lang: the command.
std::string CommandGiven(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--lang") ++i;
        else if (arguments[i].empty() || arguments[i][0] != '-') return arguments[i];
    }
    return {};
}

// "Unknown command", with the commands it may have been meant to be; never run.
int UnknownCommand(const CLI::App& app, const std::string& given, Language language) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    names.push_back("help");
    std::string message = Fill(CliTexte(CliText::UnknownCommand, language), {given});
    if (const std::vector<std::string> near = NearNames(given, names); !near.empty()) {
        message += '\n' + std::string(CliTexte(CliText::DidYouMean, language));
        for (const std::string& name : near) message += "\n    " + name;
    }
    Refuse(message + '\n' + std::string(CliTexte(CliText::SeeHelp, language)));
    return kExitUsage;
}

}  // namespace

}  // namespace morvane::cli

int main(int argc, char** argv) {
    using namespace morvane::cli;
    using morvane::Language;
    morvane::UseStandardStreams();
    std::vector<std::string> arguments = morvane::Utf8Arguments(argc, argv);
    const Language language = ScanLanguage(arguments);
    // "/?" is how Windows programs are asked for their help.
    for (std::string& argument : arguments)
        if (argument == "/?") argument = "--help";

    CLI::App app{"Brings backups (*.par) and parameter sets (*.set) to data version 6.0, in place.", "morvane-cli"};
    app.set_version_flag("--version", std::string("morvane-cli ") + morvane::kMorvaneVersion);
    // A repeated option takes its last value, as git, rsync and Qt's parser do:
    // a script may add to a command line that already sets it.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::vector<std::unique_ptr<Command>> commands;
    for (auto make : {MakeConvertCommand, MakeCardCommand, MakeInfoCommand, MakeSampleCardCommand,
                      MakeDrivesCommand, MakeHistoryCommand, MakeUndoCommand, MakeChangesCommand})
        commands.push_back(make());
    std::vector<std::pair<CLI::App*, Command*>> subcommands;
    for (auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        command->Configure(*sub);
        subcommands.emplace_back(sub, command.get());
    }
    WordHelp(app, language);

    if (arguments.size() <= 1) {
        std::cout << ShortHelp(app, language);
        std::cout.flush();
        return kExitUsage;
    }
    std::string given = CommandGiven(arguments);
    // "help COMMAND" is "COMMAND --help", and "help" alone "--help".
    if (given == "help") {
        arguments.erase(std::find(arguments.begin() + 1, arguments.end(), "help"));
        given = CommandGiven(arguments);
        arguments.push_back("--help");
    }
    // --lang before the command is the command's: every command takes it.
    if (const auto command = std::find(arguments.begin() + 1, arguments.end(), given); command != arguments.end()) {
        std::vector<std::string> before(arguments.begin() + 1, command), moved;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == "--lang" && i + 1 < before.size()) {
                moved.insert(moved.end(), {before[i], before[i + 1]});
                before.erase(before.begin() + static_cast<std::ptrdiff_t>(i), before.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                --i;
            } else if (before[i].rfind("--lang=", 0) == 0) {
                moved.push_back(before[i]);
                before.erase(before.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
        }
        if (!moved.empty()) {
            std::vector<std::string> reordered{arguments.front()};
            reordered.insert(reordered.end(), before.begin(), before.end());
            reordered.push_back(given);
            reordered.insert(reordered.end(), moved.begin(), moved.end());
            reordered.insert(reordered.end(), command + 1, arguments.end());
            arguments = std::move(reordered);
        }
    }
    if (!given.empty()) {
        const bool known = std::any_of(subcommands.begin(), subcommands.end(),
                                       [&](const auto& sub) { return sub.first->get_name() == given; });
        if (!known) return UnknownCommand(app, given, language);
    }
    app.require_subcommand(1);

    std::vector<const char*> pointers;
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::Success& e) {
        // --help, --version: their text on standard output.
        const int status = app.exit(e);
        std::cout.flush();
        return status;
    } catch (const CLI::RequiredError& e) {
        // Options but no command: as no command at all, unless one is unknown.
        if (given.empty() && UnknownOfTheProgram(app).empty()) {
            std::cout << ShortHelp(app, language);
            std::cout.flush();
            return kExitUsage;
        }
        if (given.empty()) {
            Refuse(UsageErrorText(CLI::ExtrasError(UnknownOfTheProgram(app)), app, given, language));
            return kExitUsage;
        }
        Refuse(UsageErrorText(e, app, given, language));
        return kExitUsage;
    } catch (const CLI::ParseError& e) {
        Refuse(UsageErrorText(e, app, given, language));
        return kExitUsage;
    } catch (const UsageProblem& problem) {
        Refuse(UsageErrorText(problem, given, language));
        return kExitUsage;
    }
    morvane::InstallInterruptHandler();
    for (auto& [sub, command] : subcommands)
        if (*sub) return Finish(*command, command->Execute(), language);
    return kExitUsage;
}
