/*
 * Writes the outcome of a run to a stream, as plain text or as one JSON document. The JSON goes
 * out piece by piece: the JsonSink constructor opens the object and its file list, File appends an
 * entry at once, Problem only stores its report, and Finish writes the stored problems and the
 * counters and closes the document. Finish must therefore be called once, after the last File and
 * Problem. WriteJsonReport takes a kept run through those same steps.
 */
#include "runs/RunReport.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "image/HeaderReport.h"

namespace morvane {

using json = nlohmann::ordered_json;

void PrintCounters(const RunCounters& c, Language language, std::ostream& out) {
    // The order of the rows is the order of the printed lines.
    const std::pair<std::int32_t, int> rows[] = {
        {c.total, text::kCountTotal},         {c.backups, text::kCountBackups},
        {c.parameterSets, text::kCountParameterSets}, {c.upToDate, text::kCountUpToDate},
        {c.converted, text::kCountConverted}, {c.failed, text::kCountFailed}};
    for (const auto& [count, entry] : rows) out << count << '\t' << Texte(entry, language) << '\n';
}

void PrintRun(const RunResult& result, Language language, std::ostream& out) {
    for (const auto& line : result.details.Lines()) out << line << '\n';
    out << '\n';
    PrintCounters(result.counters, language, out);
    out.flush();
}

void SetPathMember(json& object, const std::string& key, const std::filesystem::path& path) {
    SetPathTextMember(object, key, PathText(path));
}

void SetPathTextMember(json& object, const std::string& key, std::string_view text) {
    // A valid text gets no "Bytes" member, so its presence alone tells a reader that the shown
    // text is escaped.
    if (IsValidUtf8(text)) {
        object[key] = text;
        return;
    }
    object[key] = EscapedStrayBytes(text);
    object[key + "Bytes"] = HexBytes(text);
}

void SetPathsMember(json& object, const std::string& key, const std::vector<std::string>& texts) {
    json shown = json::array();
    json bytes = json::array();
    bool exact = true;
    for (const std::string& text : texts) {
        // One invalid text clears this for the whole list. The bytes are gathered for valid texts
        // too, so that entry i of both arrays means the same path: of two texts with only the
        // second invalid, "Bytes" still holds two entries.
        exact = exact && IsValidUtf8(text);
        shown.push_back(EscapedStrayBytes(text));
        bytes.push_back(HexBytes(text));
    }
    object[key] = std::move(shown);
    if (!exact) object[key + "Bytes"] = std::move(bytes);
}

namespace {

std::string Trimmed(std::string_view label) {
    while (!label.empty() && (label.back() == '\t' || label.back() == ' ')) label.remove_suffix(1);
    return std::string(label);
}

json FileJson(const FileReport& report, Language language) {
    json file;
    SetPathMember(file, "path", report.path);
    const FileFacts& facts = report.facts;
    // Without reported facts the same five members are written as null, so a reader finds the keys
    // in either case.
    if (facts.reported) {
        file["kind"] = facts.kind == kKindBackup ? "backup" : facts.kind == kKindParameterSet ? "parameter set" : "unknown";
        // The digits are character codes, not numbers: bytes 0x35 and 0x31 give "5.1".
        file["version"] = Cp1252Char(facts.majorDigit) + "." + Cp1252Char(facts.minorDigit);
        file["frontSerial"] = facts.frontSerial;
        json modules = json::array();
        for (int i = 0; i < block::kModuleSlots; ++i) {
            const auto& slot = facts.header.modules[static_cast<std::size_t>(i)];
            const std::string_view label = ModuleLabel(slot.code);
            // A code without a label keeps its entry with a null label, so the array has one entry
            // per slot.
            modules.push_back({{"slot", i},
                               {"code", slot.code},
                               {"label", label.empty() ? json(nullptr) : json(Trimmed(label))},
                               {"serial", slot.serial}});
        }
        file["modules"] = std::move(modules);
        json calcs = json::array();
        for (int j = 0; j < block::kCalcSlots; ++j) {
            const std::uint8_t code = facts.header.calcCodes[static_cast<std::size_t>(j)];
            // Code 0 means no calculation in the slot; the code is still written, with a null
            // label.
            calcs.push_back({{"slot", j},
                             {"code", code},
                             {"label", code == 0 ? json(nullptr) : json(CalcLabel(code, language))}});
        }
        file["calcs"] = std::move(calcs);
    } else {
        // A file too short or not readable: nothing of it is known.
        for (const char* key : {"kind", "version", "frontSerial", "modules", "calcs"}) file[key] = nullptr;
    }
    file["outcome"] = RuleFor(report.outcome).name;
    file["status"] = report.status;
    file["message"] = report.message;
    // Unlike the members above, backup, reason and history are left out when empty, not set to
    // null.
    if (!facts.backupCopy.empty()) SetPathMember(file, "backup", facts.backupCopy);
    if (!report.reason.empty()) file["reason"] = report.reason;
    if (!facts.historyCopy.empty()) SetPathMember(file, "history", facts.historyCopy);
    return file;
}

// File names need not be UTF-8; a stray byte must not end the document.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

JsonSink::JsonSink(std::ostream& out, Language language) : out_(out), language_(language) { out_ << "{\"files\": ["; }

void JsonSink::File(const FileReport& report) {
    // The separator goes before an entry, since the sink cannot know whether another file follows;
    // the first gets only a line break, and no comma is left at the end.
    out_ << (first_ ? "\n" : ",\n") << Dump(FileJson(report, language_));
    first_ = false;
}

// Kept back because the file list is still open in the stream.
void JsonSink::Problem(const PathReport& report) { problems_.push_back(report); }

void JsonSink::Finish(const RunCounters& c) {
    // Starts as an array so that a run without problems gives [] and not null.
    json problems = json::array();
    for (const auto& problem : problems_) {
        json item = json::object();
        SetPathMember(item, "path", problem.path);
        item["message"] = problem.message;
        problems.push_back(std::move(item));
    }
    const json counters = {{"total", c.total},         {"backups", c.backups},
                           {"parameterSets", c.parameterSets}, {"upToDate", c.upToDate},
                           {"converted", c.converted}, {"failed", c.failed}};
    out_ << "\n],\n\"problems\": " << Dump(problems) << ",\n\"counters\": " << Dump(counters) << "}\n";
    out_.flush();
}

void WriteTextReport(const RunReport& report, std::ostream& out) { PrintRun(report.result, report.language, out); }

void WriteJsonReport(const RunReport& report, std::ostream& out) {
    JsonSink json(out, report.language);
    for (const FileReport& file : report.files) json.File(file);
    for (const PathReport& problem : report.problems) json.Problem(problem);
    json.Finish(report.result.counters);
}

}  // namespace morvane
