// morvane-cli: the conversion runs of the desktop program without windows.
#include <CLI/CLI.hpp>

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

#include "app/RemovableDrives.h"
#include "app/Runs.h"
#include "texts/Texte.h"

namespace {

using namespace morvane;

constexpr int kExitUsage = 2;

const std::map<std::string, Language> kLanguages = {
    {"de", Language::German}, {"en", Language::English}, {"fr", Language::French}};

// The detail list, an empty line, then each counter with its caption.
void PrintRun(const RunResult& result, Language language, std::ostream& out) {
    for (const auto& line : result.details.Lines()) out << line << '\n';
    out << '\n';
    const RunCounters& c = result.counters;
    const std::pair<std::int32_t, int> rows[] = {
        {c.total, text::kCountTotal},         {c.backups, text::kCountBackups},
        {c.parameterSets, text::kCountParameterSets}, {c.upToDate, text::kCountUpToDate},
        {c.converted, text::kCountConverted}, {c.failed, text::kCountFailed}};
    for (const auto& [count, entry] : rows) out << count << '\t' << Texte(entry, language) << '\n';
    out.flush();
}

void AddLanguageOption(CLI::App& command, std::string& language) {
    command.add_option("--lang", language, "Language of the report: de (default), en or fr")
        ->check(CLI::IsMember({"de", "en", "fr"}));
}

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

int main(int argc, char** argv) {
#ifdef _WIN32
    // The texts are UTF-8; a console in its OEM code page would garble the accents.
    SetConsoleOutputCP(CP_UTF8);
#endif
    CLI::App app{"Brings backups (*.par) and parameter sets (*.set) to data version 6.0, in place.", "morvane-cli"};
    app.require_subcommand(1);

    std::string language = "de";
    std::string file;
    CLI::App* convert = app.add_subcommand("convert", "Convert one file (the single-file run)");
    AddLanguageOption(*convert, language);
    convert->add_option("FILE", file, "Backup or parameter-set file")->required();

    std::string drive;
    CLI::App* card = app.add_subcommand("card", "Convert the six files of a memory card (the card run)");
    AddLanguageOption(*card, language);
    card->add_option("DRIVE", drive, "The card's drive (E:) or mount folder")->required();

    CLI::App* drives = app.add_subcommand("drives", "List the removable drives a memory card may sit in, one a line");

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

    if (*drives) {
        for (const auto& drive : ListRemovableDrives()) std::cout << drive << '\n';
        return 0;
    }

    Session session;
    session.language = kLanguages.at(language);
    RunResult result;
    if (*convert)
        DateiConvert(session, file, result);
    else
        CardConvert(session, drive, result);
    PrintRun(result, session.language, std::cout);
    return result.counters.failed == 0 ? 0 : 1;
}
