// A power cut at any moment of a run: whatever the run had not flushed when
// the power went is lost. The file code tells a model of the disk every
// write, flush, rename and removal; for every point of the run the model
// rebuilds what the disk would hold after a cut there, and undo must then
// bring back every file the run had replaced. Once a run has ended, every
// file it reports converted must be on the disk as converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/IoObserver.h"
#include "runs/Batch.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/Runs.h"
#include "support/BatchSinks.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

// Everything below `root` as a disk that keeps only what was flushed: a
// file's content once the file is flushed, a name once its folder is.
class DiskModel : public IoObserver {
public:
    explicit DiskModel(fs::path root) : root_(std::move(root)) {
        // What is there before the run is on the disk.
        for (fs::recursive_directory_iterator it(root_), end; it != end; ++it) {
            Node node;
            node.folder = it->is_directory();
            if (!node.folder) node.content = ReadBytes(it->path());
            node.durable = node.content;
            initial_[it->path()] = std::move(node);
        }
    }

    void Happened(const IoEvent& event) override {
        const auto within = [&](const fs::path& path) {
            const auto relative = path.lexically_relative(root_);
            return !relative.empty() && *relative.begin() != "..";
        };
        if (!within(event.path) && !(event.kind == IoEvent::Kind::SyncFolder && event.path == root_)) return;
        Logged logged{event.kind, event.path, event.to, event.offset, Bytes(event.bytes.begin(), event.bytes.end())};
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(logged));
    }

    std::size_t Events() const { return log_.size(); }

    // What the disk holds after a power cut once the first `count` events
    // happened: path to content (nullopt for a folder).
    std::map<fs::path, std::optional<Bytes>> AfterCutAt(std::size_t count) const {
        std::vector<Node> nodes;
        std::map<fs::path, std::size_t> names;    // as the run sees them
        std::map<fs::path, std::size_t> durable;  // as the disk keeps them
        for (const auto& [path, node] : initial_) {
            names[path] = durable[path] = nodes.size();
            nodes.push_back(node);
        }
        const auto create = [&](const fs::path& path, bool folder) {
            Node node;
            node.folder = folder;
            names[path] = nodes.size();
            nodes.push_back(node);
        };
        for (std::size_t i = 0; i < count; ++i) {
            const Logged& e = log_[i];
            const auto named = names.find(e.path);
            switch (e.kind) {
                case IoEvent::Kind::Create: create(e.path, false); break;
                case IoEvent::Kind::MakeFolder: create(e.path, true); break;
                case IoEvent::Kind::Write:
                    if (named != names.end()) {
                        Bytes& content = nodes[named->second].content;
                        if (content.size() < e.offset + e.bytes.size()) content.resize(e.offset + e.bytes.size());
                        std::copy(e.bytes.begin(), e.bytes.end(), content.begin() + static_cast<long>(e.offset));
                    }
                    break;
                case IoEvent::Kind::Truncate:
                    if (named != names.end()) nodes[named->second].content.resize(e.offset);
                    break;
                case IoEvent::Kind::Sync:
                    if (named != names.end()) nodes[named->second].durable = nodes[named->second].content;
                    break;
                case IoEvent::Kind::SyncFolder:
                    for (auto it = durable.begin(); it != durable.end();)
                        it = it->first.parent_path() == e.path && !names.count(it->first) ? durable.erase(it) : ++it;
                    for (const auto& [path, node] : names)
                        if (path.parent_path() == e.path) durable[path] = node;
                    break;
                case IoEvent::Kind::Rename:
                    if (named != names.end()) {
                        const std::size_t node = named->second;
                        names.erase(named);
                        names[e.to] = node;
                    }
                    break;
                case IoEvent::Kind::Link:
                    if (named != names.end()) names[e.to] = named->second;
                    break;
                case IoEvent::Kind::Remove:
                    if (named != names.end()) names.erase(named);
                    break;
            }
        }
        // A name counts only where every folder above it lasted too.
        std::map<fs::path, std::optional<Bytes>> disk;
        for (const auto& [path, index] : durable) {
            bool reachable = true;
            for (fs::path up = path.parent_path(); up != root_ && reachable; up = up.parent_path()) {
                const auto found = durable.find(up);
                reachable = found != durable.end() && nodes[found->second].folder;
            }
            if (!reachable) continue;
            const Node& node = nodes[index];
            disk[path] = node.folder ? std::nullopt : std::optional<Bytes>(node.durable);
        }
        return disk;
    }

    // Puts the disk as it would be after the cut in place of the real one.
    void Restore(const std::map<fs::path, std::optional<Bytes>>& disk) const {
        for (fs::directory_iterator it(root_), end; it != end; ++it) fs::remove_all(it->path());
        for (const auto& [path, content] : disk) {
            if (!content) {
                fs::create_directories(path);
                fs::permissions(path, fs::perms::owner_all);
            } else {
                WriteBytes(path, *content);
            }
        }
    }

private:
    struct Node {
        bool folder = false;
        Bytes content;  // as the run last wrote it
        Bytes durable;  // as it was when last flushed
    };
    struct Logged {
        IoEvent::Kind kind;
        fs::path path;
        fs::path to;
        std::uint64_t offset;
        Bytes bytes;
    };
    fs::path root_;
    std::map<fs::path, Node> initial_;
    std::mutex mutex_;
    std::vector<Logged> log_;
};

class Observed {
public:
    explicit Observed(IoObserver& observer) { SetIoObserver(&observer); }
    ~Observed() { SetIoObserver(nullptr); }
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;
};

// Two cards' files: most convert, one is up to date, one is broken.
std::map<fs::path, Bytes> WriteCards(const fs::path& folder) {
    std::map<fs::path, Bytes> originals;
    const auto put = [&](const fs::path& path, const DataImage& image) {
        originals[path] = ImageBytes(image);
        WriteBytes(path, originals[path]);
    };
    for (const char* card : {"card1", "card2"}) {
        put(folder / card / "BACKUP" / "BACKUP01.PAR", MakeImage('3', '2', kKindBackup));
        put(folder / card / "PARASET" / "1.SET", MakeImage('4', '1', kKindParameterSet));
        put(folder / card / "PARASET" / "2.SET", MakeImage('6', '0', kKindParameterSet));
        put(folder / card / "PARASET" / "3.SET", MakeImage('5', '1', kKindParameterSet));
    }
    originals[folder / "card2" / "PARASET" / "3.SET"][0x100] ^= 0x5A;  // broken checksum
    WriteBytes(folder / "card2" / "PARASET" / "3.SET", originals[folder / "card2" / "PARASET" / "3.SET"]);
    return originals;
}

struct RunShape {
    const char* name;
    unsigned workers;
    bool card;  // the card run over card1, else a batch over both cards
    std::size_t group = 0;  // the most files a batch worker replaces together (0: its own)
};

TEST(PowerCut, UndoBringsBackEveryFileReplacedWhereverThePowerWent) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows file code tells no events; its steps are the same as the POSIX code's";
#endif
    const RunShape shapes[] = {{"batch, one worker", 1, false},
                               {"batch, two workers", 2, false},
                               // A group's history flushed and renamed while the next is staged.
                               {"batch, groups of two", 1, false, 2},
                               {"card run", 1, true}};
    for (const RunShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        TempDir temp;
        const fs::path root = fs::weakly_canonical(temp.path());
        const fs::path data = root / "data";
        const std::map<fs::path, Bytes> originals = WriteCards(data);
        const HistoryPlace place{root / "history", {}, {}};
        DiskModel disk(root);
        std::map<fs::path, Bytes> converted;  // what the run reported converted, as it is now
        {
            const Observed observed(disk);
            RunHistory history(place, shape.card ? RunKind::Card : RunKind::Batch, {}, {});
            if (shape.card) {
                Session session;
                FileOptions options;
                options.history = &history;
                RunResult result;
                CardConvert(session, PathText(data / "card1"), options, result);
                EXPECT_EQ(result.counters.converted, 3);
            } else {
                BatchOptions options;
                options.history = &history;
                options.workers = shape.workers;
                options.group = shape.group;
                CollectSink sink;
                RunBatch({data}, options, sink);
                for (const FileReport& report : sink.files)
                    if (report.outcome == FileOutcome::Converted) converted[report.path] = ReadBytes(report.path);
                EXPECT_EQ(converted.size(), 5u);
            }
            ASSERT_FALSE(history.Finish().empty());
        }
        const std::size_t events = disk.Events();
        ASSERT_GT(events, 20u);

        // The run has ended: what it reported converted is on the disk.
        const auto atEnd = disk.AfterCutAt(events);
        for (const auto& [path, bytes] : converted) {
            const auto found = atEnd.find(path);
            ASSERT_NE(found, atEnd.end()) << path;
            EXPECT_EQ(found->second, bytes) << path << " is not on the disk as reported";
        }

        std::size_t replacedSomewhere = 0;
        for (std::size_t cut = 0; cut <= events; ++cut) {
            const auto after = disk.AfterCutAt(cut);
            disk.Restore(after);
            for (const auto& [path, bytes] : originals)
                if (ReadBytes(path) != bytes) ++replacedSomewhere;
            for (const RunRecord& run : ListRuns(place)) {
                ASSERT_FALSE(run.Damaged()) << "cut after event " << cut << ": " << run.damaged;
                UndoRun(place, run.id);
            }
            for (const auto& [path, bytes] : originals)
                EXPECT_EQ(ReadBytes(path), bytes) << "power cut after event " << cut << " of " << events << ": "
                                                  << path << " is not its original after undo";
            if (HasFailure()) break;
        }
        // The cuts met files already replaced, or the test proves nothing.
        EXPECT_GT(replacedSomewhere, 0u);
    }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST(PowerCut, AnUndoCutShortWhereverThePowerWentIsFinishedByTheNext) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows file code tells no events; its steps are the same as the POSIX code's";
#endif
    struct Shape {
        const char* name;
        unsigned workers;
        std::size_t group;
    };
    for (const Shape& shape : {Shape{"one worker, one file a group", 1, 1}, Shape{"two workers, groups of two", 2, 2}}) {
        SCOPED_TRACE(shape.name);
        TempDir temp;
        const fs::path root = fs::weakly_canonical(temp.path());
        const fs::path data = root / "data";
        const std::map<fs::path, Bytes> originals = WriteCards(data);
        const HistoryPlace place{root / "history", {}, {}};
        std::string id;
        {
            RunHistory history(place, RunKind::Batch, {}, {});
            BatchOptions options;
            options.history = &history;
            CollectSink sink;
            RunBatch({data}, options, sink);
            id = history.Finish();
        }
        ASSERT_FALSE(id.empty());
        // The conversion is on the disk; the model starts from there.
        DiskModel disk(root);
        {
            const Observed observed(disk);
            UndoOptions options;
            options.workers = shape.workers;
            options.group = shape.group;
            ASSERT_TRUE(UndoRun(place, id, options).Complete());
        }
        const std::size_t events = disk.Events();
        ASSERT_GT(events, 10u);
        std::size_t backSomewhere = 0;
        for (std::size_t cut = 0; cut <= events; ++cut) {
            disk.Restore(disk.AfterCutAt(cut));
            const std::vector<RunRecord> runs = ListRuns(place);
            ASSERT_EQ(runs.size(), 1u) << "cut after event " << cut;
            // The record never says a file is back that a power cut took back.
            const std::optional<RunRecord> whole = ReadWholeRun(place, id);
            ASSERT_TRUE(whole) << "cut after event " << cut;
            for (const KeptFile& file : whole->files) {
                if (file.restored.empty()) continue;
                ++backSomewhere;
                EXPECT_EQ(ReadBytes(file.path), originals.at(file.path))
                    << "power cut after event " << cut << ": " << file.path << " is recorded as restored";
            }
            EXPECT_TRUE(UndoRun(place, id).Complete()) << "cut after event " << cut;
            for (const auto& [path, bytes] : originals)
                EXPECT_EQ(ReadBytes(path), bytes) << "power cut after event " << cut << " of " << events << ": "
                                                  << path << " is not its original after the second undo";
            if (HasFailure()) break;
        }
        // The cuts met records that name files restored, or the test proves nothing.
        EXPECT_GT(backSomewhere, 0u);
    }
}

}  // namespace
}  // namespace morvane
