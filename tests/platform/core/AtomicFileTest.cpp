#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/AtomicFile.h"

using engine::WriteFileAtomically;
using engine::detail::AtomicWriteStep;
namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {
AtomicWriteStep g_killAt;
void KillHere(AtomicWriteStep step) {
    if (step == g_killAt) ::raise(SIGKILL);
}

// Large enough that the half-written step leaves a real partial file.
std::string NewContent() {
    std::string s;
    for (int i = 0; s.size() < (1u << 20); ++i) s += "record " + std::to_string(i) + "\n";
    return s;
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}
}  // namespace

// A child process is killed at each point between the writer's steps; the file
// it was replacing must then be the old one or the new one, whole, and the
// next write must work despite whatever the killed one left.
TEST(AtomicFile, AKillBetweenAnyTwoStepsLeavesTheOldFileOrTheNewOneWhole) {
    const std::string next = NewContent();
    const AtomicWriteStep steps[] = {AtomicWriteStep::TemporaryCreated, AtomicWriteStep::HalfWritten,
                                     AtomicWriteStep::Written,          AtomicWriteStep::Synced,
                                     AtomicWriteStep::Renamed,          AtomicWriteStep::FolderSynced};
    for (bool existed : {true, false}) {
        for (AtomicWriteStep step : steps) {
            SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)) + (existed ? ", replacing" : ", new file"));
            TempDir dir;
            const fs::path file = dir / "state.json";
            if (existed) WriteFile(file, "old");

            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_killAt = step;
                engine::detail::SetAtomicWriteProbe(KillHere);
                WriteFileAtomically(file, next);
                ::_exit(3);  // the probe should have killed us
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            const bool renamed = step >= AtomicWriteStep::Renamed;
            if (renamed) {
                EXPECT_TRUE(ReadFile(file) == next) << "the new file is not whole";
            } else if (existed) {
                EXPECT_EQ(ReadFile(file), "old");
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            // Whatever else lies in the folder is a temporary no reader opens.
            for (const std::string& name : Names(dir.path())) {
                if (name != "state.json") {
                    EXPECT_EQ(name.rfind("state.json.tmp-", 0), 0u) << name;
                }
            }

            std::string error;
            ASSERT_TRUE(WriteFileAtomically(file, "after", &error)) << error;
            EXPECT_EQ(ReadFile(file), "after");
        }
    }
}

TEST(AtomicFile, ReplacesInPlaceKeepingTheModeAndLeavingNoTemporary) {
    TempDir dir;
    const fs::path file = dir / "deep" / "er" / "prefs.json";
    ASSERT_TRUE(WriteFileAtomically(file, "one"));  // creates the folders
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(file, ""));
    EXPECT_EQ(ReadFile(file), "");
    ASSERT_TRUE(WriteFileAtomically(file, "two"));
    EXPECT_EQ(ReadFile(file), "two");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"prefs.json"});
}

TEST(AtomicFile, FailuresSayWhyAndLeaveNothingBehind) {
    TempDir dir;
    WriteFile(dir / "plain", "a file, not a folder");
    fs::create_directories(dir / "taken");
    WriteFile(dir / "taken" / "inside", "x");
    struct Case {
        fs::path target;
        std::string reason;
    } cases[] = {
        {dir / "plain" / "state.json", "cannot create"},  // the folder is a file
        {dir / "taken", "cannot rename"},                 // the target is a folder that is not empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.target, "new", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFile(dir / "plain"), "a file, not a folder");
    EXPECT_EQ(Names(dir / "taken"), std::vector<std::string>{"inside"});
    for (const std::string& name : Names(dir.path())) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}
