// rastelle-cli images-to-pdf as a user runs it: exit codes, messages, the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exit stays -1 when the shell did not exit normally; Out and Err hold what the command wrote.
struct TRun {
  int Exit = -1;
  std::string Out, Err;
};

TRun RunCli(const std::string& Args) {
  // Per process: CTest runs the tests of this file side by side.
  const fs::path dir = fs::path(::testing::TempDir()) / ("cli-images-to-pdf-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  // Args reaches the shell as written, so callers pass paths without spaces; stdout and stderr go
  // to the two files, read back once the command ends.
  const std::string command =
      std::string(RASTELLE_BIN_DIR) + "/rastelle-cli images-to-pdf " + Args + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  TRun r;
  // std::system returns a wait status; a command ended by a signal maps to -1 instead of an exit
  // code.
  r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  r.Out.assign(std::istreambuf_iterator<char>(o), {});
  r.Err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

class ImagesToPdfCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // work sits inside the same per-process folder RunCli uses, and TearDown removes that parent,
    // so the captured stdout and stderr files go too.
    FDir = fs::path(::testing::TempDir()) / ("cli-images-to-pdf-" + std::to_string(::getpid())) / "work";
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir.parent_path()); }
  static std::string Image(const char* Name) { return std::string(RASTELLE_TEST_IMAGES_DIR "/") + Name; }
  fs::path FDir;
};

TEST_F(ImagesToPdfCli, HelpNamesTheOptions) {
  const TRun r = RunCli("--help");
  for (const char* word : {"--paper", "--compression", "a4", "tabloid", "g4", "-o"})
    EXPECT_NE(r.Out.find(word), std::string::npos) << word;
}

TEST_F(ImagesToPdfCli, UsageErrorsExitWith1) {
  const std::string out = (FDir / "x.pdf").string();
  const std::string gif = Image("gif-static.gif");
  // Each list is a usage error: nothing given, no input, no -o, an unknown paper or compression,
  // -o with no value, an unknown option; each must exit 1, say something on stderr and create no
  // PDF.
  for (const std::string& args : {std::string(""), "-o " + out, gif, gif + " -o " + out + " --paper a9",
                                 gif + " -o " + out + " --compression zip", gif + " -o", gif + " --bogus -o " + out}) {
    const TRun r = RunCli(args);
    EXPECT_EQ(r.Exit, 1) << args;
    EXPECT_FALSE(r.Err.empty()) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
  }
}

TEST_F(ImagesToPdfCli, WritesThePdfAndReportsBadImagesWith4) {
  const std::string out = (FDir / "out.pdf").string();
  TRun r = RunCli(Image("size-800x600.png") + " " + Image("png-1bit.png") + " -o " + out + " --paper=a4 --compression g4");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  ASSERT_TRUE(fs::exists(out));
  const auto size = fs::file_size(out);

  const std::string missing = (FDir / "gone.png").string();
  r = RunCli(Image("gif-static.gif") + " " + missing + " -o " + out);
  EXPECT_EQ(r.Exit, 4);
  EXPECT_NE(r.Err.find(missing), std::string::npos) << r.Err;
  // The missing file is reported on one line with exit 4, and the PDF from the first run keeps its
  // size.
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << "one line: " << r.Err;
  EXPECT_EQ(fs::file_size(out), size) << "the earlier PDF must stay as it was";

  const std::string notImage = (FDir / "notes.png").string();
  std::ofstream(notImage) << "just text";
  r = RunCli(notImage + " -o " + out);
  EXPECT_EQ(r.Exit, 4);
  EXPECT_NE(r.Err.find(notImage), std::string::npos) << r.Err;

  // A target in a folder that does not exist under /proc cannot be created; the error must name
  // it.
  r = RunCli(Image("gif-static.gif") + " -o /proc/no/x.pdf");
  EXPECT_EQ(r.Exit, 4) << "an unwritable target";
  EXPECT_NE(r.Err.find("/proc/no/x.pdf"), std::string::npos) << r.Err;
}

}  // namespace
