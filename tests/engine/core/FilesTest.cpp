/*
 * Checks reading and appending by path against real entries in a temporary directory: plain files,
 * a FIFO, a link to a device, a folder and a missing name. The fixture makes the directory afresh
 * for each test and removes it afterwards, and ReadProblem turns a FileError into text that can be
 * compared.
 */
#include "engine/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace np;
namespace fs = std::filesystem;

namespace {
struct Files : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("numpaths-files-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

// A successful read gives an empty string, so it cannot pass for a refusal. The messages carry the
// third argument in place of the real path.
std::string ReadProblem(const std::string& path, size_t limit) {
    try {
        ReadRegularFile(path, limit, "shown.json");
        return "";
    } catch (const FileError& e) {
        return e.what();
    }
}
} // namespace

// Only regular files are read, up to the caller's limit: a FIFO would block the read for ever and
// /dev/zero would fill the memory. Each refusal names the file as the caller shows it, and what it is.
TEST_F(Files, OnlyRegularFilesWithinTheLimitAreRead) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(Path("ok.json")) << "{\"a\": 1}";
    std::ofstream(Path("big.json")) << std::string(5000, ' ');
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // The link is judged by what it points to, so the expected message speaks of a device.
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_directory(Path("folder"));

    EXPECT_EQ(ReadRegularFile(Path("ok.json"), 100), "{\"a\": 1}");
    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        {"fifo", "shown.json: cannot be read: it is a FIFO, not a file"},
        {"zero", "shown.json: cannot be read: it is a device, not a file"},
        {"folder", "shown.json: cannot be read: it is a directory, not a file"},
        {"big.json",
         "shown.json: cannot be read: it holds 5000 bytes, more than the 4096 bytes such a file may hold"},
        {"absent.json", "shown.json: cannot be read (No such file or directory)"},
    };
    for (const auto& r : refused) EXPECT_EQ(ReadProblem(Path(r.name), 4096), r.message) << r.name;

    EXPECT_EQ(RegularFileProblem(Path("fifo")), "is a FIFO, not a file");
    // With true as second argument a missing file is no problem; without it, it is one.
    EXPECT_EQ(RegularFileProblem(Path("absent.json"), true), "");
    EXPECT_NE(RegularFileProblem(Path("absent.json")), "");
}

TEST_F(Files, AppendingGoesToRegularFilesOnlyAndNeverWaits) {
    ASSERT_TRUE(AppendToRegularFile(Path("log.jsonl"), "one\n"));
    ASSERT_TRUE(AppendToRegularFile(Path("log.jsonl"), "two\n"));
    EXPECT_EQ(ReadRegularFile(Path("log.jsonl"), 100), "one\ntwo\n");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // A plain open for writing would wait here until a reader came, and the test would hang.
    EXPECT_FALSE(AppendToRegularFile(Path("fifo"), "x\n")) << "a FIFO without a reader is refused at once";
    fs::create_directory(Path("folder"));
    EXPECT_FALSE(AppendToRegularFile(Path("folder"), "x\n"));
}
