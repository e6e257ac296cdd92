/*
 * Checks what was typed on the command line and words the errors and the help about it.
 * ScanLanguage reads the raw arguments first, so that its result can word whatever follows. The
 * checks are attached to options before the parse and run during it; they throw a UsageProblem,
 * while CLI11 throws errors of its own, and each kind has its UsageErrorText. Both end in
 * WithHint, which says where to find help, and a mistyped option also gets the names near it.
 * WordHelp replaces the descriptions in place, so the commands must have been added before it
 * runs.
 */
#include "cli/Usage.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "texts/CliHelpTexts.h"
#include "texts/HistoryTexts.h"

namespace morvane::cli {

namespace {

constexpr std::string_view kLanguageOption = "--lang";

// An unknown code returns false and leaves `language` as it was; ScanLanguage relies on that to
// keep an earlier valid choice. Codes are matched exactly, so "EN" is refused.
bool LanguageCode(std::string_view code, Language& language) {
    if (code == "de") language = Language::German;
    else if (code == "en") language = Language::English;
    else if (code == "fr") language = Language::French;
    else return false;
    return true;
}

// Letters to change, insert, delete or swap to turn one name into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i bytes of a and the first j of b. Row 0 and
    // column 0 stand for an empty beginning, hence the one extra in each direction.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two swapped neighbours count once: "--jbos" is 1 away from "--jobs", where two
            // changed letters would make 2. The indexes reach two back, so i and j must be above
            // 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string Worded(CliText text, std::initializer_list<std::string_view> values, Language language) {
    return Fill(CliTexte(text, language), values);
}

std::string WithHint(const std::string& message, const std::string& command, Language language) {
    const std::string hint = command.empty() ? std::string(CliTexte(CliText::SeeHelp, language))
                                             : Worded(CliText::SeeCommandHelp, {command}, language);
    return message + '\n' + hint;
}

// The option of `app` that a CLI11 message is about: CLI11 puts its name
// first ("--jobs: ..."), or after "to" in a count of arguments.
const CLI::Option* OptionNamedIn(const CLI::App& app, std::string_view what) {
    const CLI::Option* found = nullptr;
    std::size_t foundLength = 0;
    for (const CLI::Option* option : app.get_options()) {
        const std::string name = option->get_name();
        if (name.empty() || name.size() <= foundLength) continue;
        const std::string named = name + ":";
        // The character required after the name keeps it from matching the beginning of a longer
        // one: "--in" is not found in "--input: ...".
        if (what.substr(0, named.size()) == named || what.find(" " + name + ",") != std::string_view::npos ||
            what.find(" " + name + " ") != std::string_view::npos) {
            found = option;
            foundLength = name.size();
        }
    }
    return found;
}

std::vector<std::string> OptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

std::string NearLines(const std::vector<std::string>& near, Language language) {
    if (near.empty()) return {};
    std::string lines = "\n" + std::string(CliTexte(CliText::DidYouMean, language));
    for (const std::string& name : near) lines += "\n    " + name;
    return lines;
}

}  // namespace

Language ScanLanguage(const std::vector<std::string>& arguments) {
    Language language = Language::German;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") break;  // what follows are paths
        // The value is taken along with the option, so it is not examined as an option itself. A
        // --lang at the very end has no value and changes nothing.
        if (argument == kLanguageOption && i + 1 < arguments.size())
            LanguageCode(arguments[++i], language);
        else if (argument.substr(0, kLanguageOption.size() + 1) == std::string(kLanguageOption) + "=")
            LanguageCode(argument.substr(kLanguageOption.size() + 1), language);
    }
    return language;
}

std::vector<std::string> NearNames(std::string_view given, const std::vector<std::string>& names) {
    // Short names are all a letter or two apart: allow less there.
    const std::size_t allowed = given.size() <= 3 ? 1 : 2;
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(given, name);
        // "hist" is 3 letters short of "history", more than the 2 allowed, but is its beginning.
        // Such names are kept and rank 0, ahead of misspelt ones, which rank 1 or 2.
        const bool start = given.size() >= 2 && name.compare(0, given.size(), given) == 0;
        if (distance <= allowed || start) near.emplace_back(start ? 0 : distance, name);
    }
    // Stable, so names equally near stay in the order they came in.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> result;
    for (auto& [distance, name] : near) result.push_back(std::move(name));
    return result;
}

// The name is copied into the check because the check runs later, while CLI11 parses. UsageProblem
// is not a CLI11 error, so it passes through the parse to the caller's own handler. Returning an
// empty string accepts the value.
CLI::Option* RefuseEmpty(CLI::Option* option) {
    const std::string name = option->get_name().empty() ? option->get_name(true) : option->get_name();
    return option->check(CLI::Validator(
        [name](std::string& value) -> std::string {
            if (value.empty()) throw UsageProblem{CliText::EmptyArgument, {name}};
            return {};
        },
        "", "not empty"));
}

CLI::Option* LanguageCodes(CLI::Option* option) {
    const std::string name = option->get_name();
    return option->check(CLI::Validator(
        [name](std::string& value) -> std::string {
            Language language;
            if (!LanguageCode(value, language)) throw UsageProblem{CliText::NotALanguage, {name, value}};
            return {};
        },
        "de|en|fr", "language"));
}

CLI::Option* CountFrom(CLI::Option* option, unsigned least, unsigned most) {
    const std::string name = option->get_name();
    return option->check(CLI::Validator(
        [name, least, most](std::string& value) -> std::string {
            unsigned number = 0;
            const char* end = value.data() + value.size();
            // from_chars takes no leading space or plus sign, and a number too large for unsigned
            // is an error. It stops at the first character that is no digit: "12a" reads 12 with
            // `at` on the a, and `at != end` refuses it.
            const auto [at, error] = std::from_chars(value.data(), end, number);
            if (value.empty() || error != std::errc() || at != end || number < least || number > most)
                throw UsageProblem{CliText::NotACount, {name, value, std::to_string(least), std::to_string(most)}};
            return {};
        },
        std::to_string(least) + "-" + std::to_string(most), "count"));
}

// Values go in by position: of the four CountFrom gives, %1 is the option, %2 the value typed, %3
// the least and %4 the most. A check must list its values in the order its text numbers them.
std::string UsageErrorText(const UsageProblem& problem, const std::string& command, Language language) {
    std::string text(CliTexte(problem.text, language));
    for (std::size_t i = 0; i < problem.values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), problem.values[i]);
    }
    return WithHint(text, command, language);
}

std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& app, const std::string& command,
                           Language language) {
    // get_subcommand throws for a name that is no command, so `command` must be empty or already
    // known, as main makes sure.
    const CLI::App* sub = command.empty() ? &app : app.get_subcommand(command);
    const std::string what = error.what();
    // Each branch looks for the argument to name. Where it finds none, or the kind of error has no
    // branch, the general text at the end is used.
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        std::vector<std::string> extras = sub->remaining();
        for (std::string& extra : UnknownOfTheProgram(app)) extras.push_back(std::move(extra));
        // Without a command `sub` is the program itself, whose remaining() still holds --lang and
        // its value; the filtered list takes its place.
        if (sub == &app) extras = UnknownOfTheProgram(app);
        if (!extras.empty()) {
            const std::string& first = extras.front();
            if (first.size() > 1 && first[0] == '-') {
                // The value is cut off before names are compared: "--jbos=4" is looked up as
                // "--jbos".
                const std::string option = first.substr(0, first.find('='));
                return WithHint(Worded(CliText::UnknownOption, {option}, language) +
                                    NearLines(NearNames(option, OptionNames(*sub)), language),
                                command, language);
            }
            return WithHint(Worded(CliText::UnexpectedArgument, {first}, language), command, language);
        }
    } else if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        for (const CLI::Option* option : sub->get_options())
            if (option->get_required() && option->count() == 0)
                return WithHint(Worded(CliText::MissingArgument, {option->get_name(true)}, language), command,
                                language);
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        if (const CLI::Option* option = OptionNamedIn(*sub, what))
            return WithHint(Worded(CliText::MissingValue, {option->get_name()}, language), command, language);
    } else if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        if (const CLI::Option* option = OptionNamedIn(*sub, what)) {
            const std::vector<std::string>& given = option->results();
            return WithHint(Worded(CliText::BadValue, {option->get_name(), given.empty() ? "" : given.back()}, language),
                            command, language);
        }
    }
    return WithHint(std::string(CliTexte(CliText::InvalidCommandLine, language)), command, language);
}

// Works on a copy of what CLI11 left over: {"--lang", "en", "--foo"} becomes {"--foo"}.
std::vector<std::string> UnknownOfTheProgram(const CLI::App& app) {
    std::vector<std::string> unknown = app.remaining();
    for (auto at = unknown.begin(); at != unknown.end();) {
        if (*at == kLanguageOption)
            at = unknown.erase(at, std::min(at + 2, unknown.end()));
        else if (at->rfind(std::string(kLanguageOption) + "=", 0) == 0)
            at = unknown.erase(at);
        else
            ++at;
    }
    return unknown;
}

std::string ShortHelp(const CLI::App& app, Language language) {
    // The filter that accepts everything is needed: without one CLI11 returns just the commands
    // met in a parse.
    const std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
    std::size_t width = 4;  // "help"
    for (const CLI::App* command : commands) width = std::max(width, command->get_name().size());
    std::ostringstream out;
    out << CliTexte(CliText::Usage, language) << "\n\n" << CliTexte(CliText::Commands, language) << '\n';
    const auto line = [&](const std::string& name, std::string_view about) {
        // With a width of 7, "help" is followed by 7 + 2 - 4 = 5 spaces, and the longest name by
        // 2. The subtraction is unsigned, so no name may be longer than `width`.
        out << "  " << name << std::string(width + 2 - name.size(), ' ') << about << '\n';
    };
    for (const CLI::App* command : commands) {
        const std::string_view summary = CommandSummary(command->get_name(), language);
        const std::string description = command->get_description();
        line(command->get_name(), summary.empty() ? std::string_view(description) : summary);
    }
    line("help", CommandSummary("help", language));
    out << '\n' << CliTexte(CliText::HelpOfCommand, language) << '\n';
    return out.str();
}


namespace {

void WordDescriptions(CLI::App& app, Language language) {
    // The text now set is handed to CliHelpIn and replaced by what comes back, so a second run
    // would be handed the translated text.
    app.description(CliHelpIn(app.get_description(), language));
    // The groups are the headings the options and the commands are listed under.
    for (CLI::Option* option : app.get_options()) {
        option->description(CliHelpIn(option->get_description(), language));
        option->group(CliHelpIn(option->get_group(), language));
    }
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        command->group(CliHelpIn(command->get_group(), language));
        WordDescriptions(*command, language);
    }
}

}  // namespace

void WordHelp(CLI::App& app, Language language) {
    // One formatter for the program and its commands: they share the one it was made with.
    const auto formatter = app.get_formatter();
    // CLI11 asks for its headings by these English words, so they are the keys of the labels as
    // well as the texts to translate.
    for (const char* heading : {"Usage", "OPTIONS", "Options", "Positionals", "Subcommands", "SUBCOMMAND", "SUBCOMMANDS",
                                "REQUIRED"})
        formatter->label(heading, CliHelpIn(heading, language));
    WordDescriptions(app, language);
}

}  // namespace morvane::cli
