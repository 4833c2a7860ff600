// The data folder's file steps: the atomic write, leftovers of writes that
// were cut short, keeping unusable files aside, reading without blocking.
#include "engine/files.hpp"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

using engine::FileStep;
namespace fs = std::filesystem;

// A set, because a folder is listed in no particular order.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Moves both the access and the modification time an hour back. lutimes changes a link itself, not
// the file it points to.
void MakeOld(const std::string& path) {
  const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::lutimes(path.c_str(), hourAgo), 0) << path;
}

class FilesTest : public ::testing::Test {
 protected:
  // The fault outlives the test body, so it is cleared here even when a failed ASSERT leaves a
  // test early. Otherwise it would strike the next test's writes.
  ~FilesTest() override { engine::SetFileFault(FileStep::None); }
  test::TempFolder folder_;
};

TEST_F(FilesTest, AFailedAtomicWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const struct {
    FileStep step;
    bool newFileInPlace;  // the rename happened before the failure
  } cases[] = {{FileStep::Open, false},
               {FileStep::Write, false},
               {FileStep::Sync, false},
               {FileStep::Rename, false},
               {FileStep::SyncFolder, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    const std::string path = folder_.File("data.bin");
    // Puts the old contents back each round, so a case does not depend on what the one before it
    // left.
    const engine::FileResult<void> written = engine::WriteFileAtomic(path, "old contents");
    ASSERT_TRUE(written) << written.error().message;
    engine::SetFileFault(c.step, ENOSPC);
    const engine::FileResult<void> failed = engine::WriteFileAtomic(path, "new");
    // Cleared before the checks, since a failed ASSERT would leave the test here and the next
    // round's first write has to succeed.
    engine::SetFileFault(FileStep::None);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOSPC) << "the caller learns why";
    EXPECT_NE(failed.error().message.find(std::strerror(ENOSPC)), std::string::npos)
        << failed.error().message;
    // The folder is synced after the rename, so that failure is reported although the new bytes
    // are already in place. In the other four cases the old file is untouched.
    EXPECT_EQ(test::ReadFile(path), c.newFileInPlace ? "new" : "old contents");
    EXPECT_EQ(Names(folder_.Path()), std::set<std::string>{"data.bin"}) << "no temporary file is left behind";
  }
}

TEST_F(FilesTest, TheTemporaryFileIsNeverALinkNorSharedByTwoWrites) {
  // Earlier builds wrote through "<file>.tmp": a link there sent the bytes to
  // its target and put the link in the file's place.
  const std::string target = folder_.File("elsewhere");
  Write(target, "not yours");
  const std::string path = folder_.File("save.bin");
  ASSERT_EQ(::symlink(target.c_str(), (path + ".tmp").c_str()), 0);
  ASSERT_TRUE(engine::WriteFileAtomic(path, "progress"));
  EXPECT_EQ(test::ReadFile(target), "not yours");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(test::ReadFile(path), "progress");

  // Each write has a fresh name of its own.
  engine::SetFileFault(FileStep::Write);
  // Path, contents and fault are the same in each round, so only the temporary file's name can
  // make the messages differ.
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    const engine::FileResult<void> failed = engine::WriteFileAtomic(path, "x");
    ASSERT_FALSE(failed);
    seen.insert(failed.error().message);
  }
  EXPECT_EQ(seen.size(), 3u) << "the messages name three different temporary files";
}

TEST_F(FilesTest, StaleTemporaryFilesOfAFileAreRemovedAndNothingElse) {
  const std::string path = folder_.File("save1.dqx");
  const std::string target = folder_.File("target");
  Write(target, "kept");
  // A temporary name ends in six letters or digits. "TooLong1" has eight and "ab.12c" has a dot,
  // so both must stay, as must the file itself and another file's leftovers.
  for (const char* name :
       {"save1.dqx.tmp-Ab12Cd", "save1.dqx.tmp", "save1.dqx.tmp-Young1", "other.tmp-Ab12Cd",
        "save1.dqx.tmp-TooLong1", "save1.dqx.tmp-ab.12c", "save1.dqx"}) {
    Write(folder_.File(name), name);
  }
  // Everything but "Young1" is aged, so the files that stay do so because of their names and not
  // because they are new.
  for (const char* old : {"save1.dqx.tmp-Ab12Cd", "save1.dqx.tmp", "other.tmp-Ab12Cd",
                          "save1.dqx.tmp-TooLong1", "save1.dqx.tmp-ab.12c", "save1.dqx"}) {
    MakeOld(folder_.File(old));
  }
  // This link is not aged and is still expected to go: the age limit spares regular files, not
  // links.
  ASSERT_EQ(::symlink(target.c_str(), folder_.File("save1.dqx.tmp-Link00").c_str()), 0);
  engine::RemoveStaleTemporaryFiles(path);
  EXPECT_EQ(Names(folder_.Path()),
            (std::set<std::string>{"save1.dqx", "save1.dqx.tmp-Young1", "other.tmp-Ab12Cd",
                                   "save1.dqx.tmp-TooLong1", "save1.dqx.tmp-ab.12c", "target"}))
      << "a young one may be another game's write in progress";
  EXPECT_EQ(test::ReadFile(target), "kept") << "a link goes, never what it points to";
}

TEST_F(FilesTest, ReadingNeverBlocksOnAPipeAndStopsAtItsLimit) {
  const std::string pipe = folder_.File("pipe");
  // Nobody opens the pipe for writing, so an ordinary blocking open for reading would hang the
  // test here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const engine::FileResult<std::string> read = engine::ReadFile(pipe);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, EINVAL);
  EXPECT_NE(read.error().message.find("not a regular file"), std::string::npos) << read.error().message;

  Write(folder_.File("big"), std::string(200000, 'x'));
  // A longer file is cut at the limit and does not fail. A failed read would show up as size 0
  // through value_or.
  EXPECT_EQ(engine::ReadFile(folder_.File("big"), 70000).value_or("").size(), 70000u);
  EXPECT_EQ(engine::ReadFile(folder_.File("big")).value_or("").size(), 200000u);
}

TEST_F(FilesTest, AFolderLockIsHeldByOneAtATime) {
  // Held by pointer so that the lock can be let go in the middle of the test.
  auto first = std::make_unique<engine::FolderLock>(folder_.Path());
  ASSERT_TRUE(first->Locked());
  {
    // The second lock is refused even within the same process, so two holders in one program also
    // exclude each other.
    const engine::FolderLock second(folder_.Path(), 50);
    EXPECT_FALSE(second.Locked()) << "exclusive";
  }
  first.reset();
  const engine::FolderLock third(folder_.Path(), 50);
  EXPECT_TRUE(third.Locked()) << "released with its holder";
}

TEST_F(FilesTest, AKeptCopyHoldsTheBytesOfBeforeTheNextWrite) {
  const std::string path = folder_.File("save1.dqx");
  ASSERT_TRUE(engine::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(engine::KeepCopy(path, path + ".last"));
  ASSERT_TRUE(engine::WriteFileAtomic(path, "second"));
  // Replaces the earlier copy: ".last" goes from "first" to "second", and the write of "third"
  // must not reach it. A copy sharing its storage with a file rewritten in place would change
  // along with it.
  ASSERT_TRUE(engine::KeepCopy(path, path + ".last"));
  ASSERT_TRUE(engine::WriteFileAtomic(path, "third"));
  EXPECT_EQ(test::ReadFile(path + ".last"), "second");
  EXPECT_EQ(Names(folder_.Path()), (std::set<std::string>{"save1.dqx", "save1.dqx.last"}));
}

}  // namespace
