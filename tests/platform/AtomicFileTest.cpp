#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/PageBudget.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::path(TempPath()) / ("rastelle_atomic_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override {
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(FDir);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string At(const std::string& Name) const { return (FDir / Name).string(); }
  fs::path FDir;
};

TEST_F(AtomicFileTest, TheNameHoldsOnlyCompleteFiles) {
  const std::string target = At("page.png");
  ASSERT_TRUE(WriteFileAtomically(target, "earlier"));
  {
    TAtomicFile file(target);
    file.Write("half");
    EXPECT_EQ(ReadWholeFile(target).value(), "earlier");  // nothing shows before the commit
    EXPECT_EQ(Names().size(), 2u);
  }  // dropped uncommitted: a failed render
  EXPECT_EQ(ReadWholeFile(target).value(), "earlier");
  EXPECT_EQ(Names(), std::vector<std::string>{"page.png"});

  // Two writers of one name: the last complete file wins, never a mix.
  TAtomicFile first(target), second(target);
  first.Write("first writer");
  second.Write("second");
  first.Commit();
  second.Commit();
  EXPECT_EQ(ReadWholeFile(target).value(), "second");
  EXPECT_EQ(Names(), std::vector<std::string>{"page.png"});
}

TEST_F(AtomicFileTest, SymbolicLinksAreReplacedNotFollowed) {
  // A dangling link pointing out of the folder, and a link to a file that must survive.
  const fs::path outside = FDir / "outside";
  fs::create_directories(outside);
  fs::create_symlink(outside / "planted.png", FDir / "dangling.png");
  ASSERT_TRUE(WriteFileAtomically((outside / "precious.txt").string(), "keep me"));
  fs::create_symlink(outside / "precious.txt", FDir / "linked.png");
  for (const char* name : {"dangling.png", "linked.png"}) {
    ASSERT_TRUE(WriteFileAtomically(At(name), "picture")) << name;
    EXPECT_FALSE(fs::is_symlink(FDir / name)) << name;
    EXPECT_EQ(ReadWholeFile(At(name)).value(), "picture") << name;
  }
  EXPECT_FALSE(fs::exists(outside / "planted.png"));
  EXPECT_EQ(ReadWholeFile((outside / "precious.txt").string()).value(), "keep me");
}

TEST_F(AtomicFileTest, FailuresNameTheReasonAndLeaveNothing) {
  EXPECT_THROW(TAtomicFile(At("missing/page.png")), EFileWriteError);
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    fs::permissions(FDir, fs::perms::owner_write, fs::perm_options::remove);
    try {
      TAtomicFile file(At("page.png"));
      ADD_FAILURE() << "created a file in a read-only folder";
    } catch (const EFileWriteError& E) {
      EXPECT_NE(std::string(E.what()).find("Permission denied"), std::string::npos) << E.what();
    }
    fs::permissions(FDir, fs::perms::owner_write, fs::perm_options::add);
  }
  // A folder under the target's name cannot be replaced: the temporary goes again.
  fs::create_directories(FDir / "taken.png");
  TAtomicFile file(At("taken.png"));
  file.Write("x");
  EXPECT_THROW(file.Commit(), EFileWriteError);
  EXPECT_EQ(Names(), std::vector<std::string>{"taken.png"});
}

TEST_F(AtomicFileTest, SignalsRemoveUnfinishedFiles) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TAtomicFile done(At("done.png"));
      done.Write("complete");
      done.Commit();
      TAtomicFile open(At("open.png"));
      open.Write("half");
      std::fflush(open.File());
      ::raise(signal);
      ::_exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(Names(), std::vector<std::string>{"done.png"}) << signal;
  }
}

TEST(PageBudget, ChargesUntilTheLimitThenRefuses) {
  ChargePageBytes(std::uint64_t{1} << 40, "anything");  // no page: nothing is charged
  TPageBudget page(1000);
  ChargePageBytes(600, "a picture");
  EXPECT_EQ(PageBytesLeft(), 400u);
  try {
    ChargePageBytes(401, "decoded stream data");
    ADD_FAILURE() << "the budget let 1001 bytes pass";
  } catch (const EPageTooLarge& E) {
    EXPECT_NE(std::string(E.what()).find("decoded stream data"), std::string::npos) << E.what();
  }
  EXPECT_EQ(page.Used(), 600u);
  {
    TPageBudgetPause document;
    ChargePageBytes(5000, "an object stream");  // document data: the page does not pay
  }
  {
    TPageBudget inner(10);  // a page rendered inside another has its own
    EXPECT_EQ(PageBytesLeft(), 10u);
  }
  ChargePageBytes(400, "the rest");
  EXPECT_EQ(PageBytesLeft(), 0u);
}

TEST(PageBudget, PagesShareTheProcessBudgetAndGiveBackWhatTheyTook) {
  TProcessBudget process(1000);
  {
    TPageBudget first(800, process), second(2000, process);
    first.Charge(600, "a surface");
    // Fits its page and the process alone, but not beside the first page: worth a retry.
    EXPECT_THROW(second.Charge(500, "a surface"), EMemoryTakenByOthers);
    // More than the process ever holds is the page's own fault.
    try {
      second.Charge(1001, "a surface");
      ADD_FAILURE() << "the process budget let 1601 bytes pass";
    } catch (const EMemoryTakenByOthers&) {
      ADD_FAILURE() << "a page too large for the process was taken for one that waits on others";
    } catch (const EPageTooLarge&) {
    }
    second.Charge(400, "a picture");
    EXPECT_EQ(process.Used(), 1000u);
    {
      // second is this thread's page: what a band takes is given back when it ends.
      second.ReturnTo(0);
      const TPageBudgetRewind band;
      ChargePageBytes(300, "a band");
      EXPECT_EQ(process.Used(), 900u);
    }
    EXPECT_EQ(second.Used(), 0u);
    EXPECT_EQ(process.Used(), 600u);
  }
  EXPECT_EQ(process.Used(), 0u);
}

}  // namespace
}  // namespace rastelle
