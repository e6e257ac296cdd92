// morvane-cli: the conversion runs of the desktop program without windows.
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvane-cli: " << e.what() << "\nRun 'morvane-cli --help' for usage.\n";
        return kExitUsage;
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
