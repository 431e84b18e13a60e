/*
 * Checks the front end's helpers that touch no document. These are output file naming, the table
 * of output formats, the choice of data folder from the executable's folder, and the version text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "frontend/DataFolder.h"
#include "frontend/OutputNames.h"
#include "frontend/Version.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

TEST(OutputNames, PadToTheDigitsOfThePageCount) {
  struct Case { const char* Source; int Page, Count; const char* Expect; };
  // The page number is padded to as many digits as the page count has: page 7 of 120 gives 007, of
  // 9 gives 7. Only the last extension is dropped, so report.old.pdf keeps report.old, and a name
  // with no extension is used whole.
  const Case cases[] = {
      {"/in/report.pdf", 7, 120, "out/report_007.png"},
      {"/in/report.pdf", 7, 9, "out/report_7.png"},
      {"/in/report.pdf", 10, 10, "out/report_10.png"},
      {"/in/report.pdf", 1, 10, "out/report_01.png"},
      {"/in/report.pdf", 1, 100, "out/report_001.png"},
      {"/in/report.old.pdf", 1, 1, "out/report.old_1.png"},
      {"/in/noext", 2, 3, "out/noext_2.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frontend::OutputFileName("out", c.Source, c.Page, c.Count, ".png"), c.Expect) << c.Source;
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(frontend::OutputFileName("out/", "a.pdf", 1, 1, ".bmp"), "out/a_1.bmp");
}

TEST(OutputNames, FormatsMapToTheirOptions) {
  struct Case { const char* Name; int Option; const char* Ext; };
  // tif and tif-bw share the .tif extension but map to different options.
  for (Case c : {Case{"bmp", 0, ".bmp"}, Case{"eps", 4, ".eps"}, Case{"gif", 6, ".gif"}, Case{"jpg", 1, ".jpg"},
                 Case{"png", 5, ".png"}, Case{"tif", 7, ".tif"}, Case{"tif-bw", 10, ".tif"}}) {
    auto f = frontend::FindOutputFormat(c.Name);
    ASSERT_TRUE(f) << c.Name;
    EXPECT_EQ(f->Option, c.Option);
    EXPECT_EQ(f->Extension, c.Ext);
  }
  // An unknown format name gives an empty result.
  EXPECT_FALSE(frontend::FindOutputFormat("webp"));
}

TEST(DataFolder, BesideTheExecutableInTheBuildTreeElseInTheInstalledShare) {
  // The process id keeps concurrent test runs from sharing the folder.
  const fs::path root = fs::path(TempPath()) / ("rastelle_datafolder_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path build = root / "build" / "bin", prefix = root / "usr";
  fs::create_directories(build);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "rastelle");
  // The presence of en.ini is what makes DataFolder return the executable's own folder.
  std::ofstream(build / "en.ini") << "[x]\n";
  EXPECT_EQ(frontend::DataFolder(build), build);
  // With no en.ini beside it, a bin folder whose sibling share folder holds the data folder
  // resolves there.
  EXPECT_EQ(frontend::DataFolder(prefix / "bin"), prefix / "share" / "rastelle");
  // Neither: the executable's folder, where the window then finds nothing and says so.
  EXPECT_EQ(frontend::DataFolder(root), root);
  fs::remove_all(root);
}

TEST(Version, NamesTheProgramAndEveryEngineLibrary) {
  const std::string text = frontend::VersionText("rastelle-cli");
  // rfind at position 0 tests for a prefix: the text must open with the name, the version and a
  // newline.
  EXPECT_EQ(text.rfind("rastelle-cli " + std::string(frontend::ProgramVersion()) + "\n", 0), 0u) << text;
  // Each library must appear after two spaces of indentation, and only the start of its version is
  // checked.
  for (const char* library : {"cairo 1.", "zlib 1.", "libjpeg-turbo ", "OpenJPEG 2.", "libtiff 4.", "libpng 1.",
                              "giflib 5.", "Nettle 3.", "FreeType 2.", "fontconfig 2."})
    EXPECT_NE(text.find(std::string("  ") + library), std::string::npos) << library << "\n" << text;
}

}  // namespace
}  // namespace rastelle
