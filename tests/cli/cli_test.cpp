#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/OutputNames.h"
#include "tests/support/MiniPDF.h"
#include "tests/cli/CliTest.h"
#include "tests/support/RunCommand.h"

namespace rastelle {
namespace {


TEST(OutputNames, PadToTheDigitsOfThePageCount) {
  struct Case { const char* Source; int Page, Count; const char* Expect; };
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
    EXPECT_EQ(cli::OutputFileName("out", c.Source, c.Page, c.Count, ".png"), c.Expect) << c.Source;
  EXPECT_EQ(cli::OutputFileName("out/", "a.pdf", 1, 1, ".bmp"), "out/a_1.bmp");
}

TEST(OutputNames, FormatsMapToTheirOptions) {
  struct Case { const char* Name; int Option; const char* Ext; };
  for (Case c : {Case{"bmp", 0, ".bmp"}, Case{"eps", 4, ".eps"}, Case{"gif", 6, ".gif"}, Case{"jpg", 1, ".jpg"},
                 Case{"png", 5, ".png"}, Case{"tif", 7, ".tif"}, Case{"tif-bw", 10, ".tif"}}) {
    auto f = cli::FindOutputFormat(c.Name);
    ASSERT_TRUE(f) << c.Name;
    EXPECT_EQ(f->Option, c.Option);
    EXPECT_EQ(f->Extension, c.Ext);
  }
  EXPECT_FALSE(cli::FindOutputFormat("webp"));
}

TEST_F(CliTest, InfoOnMissingFileExits2NamingIt) {
  const std::string missing = (FDir / "missing.pdf").string();
  auto r = Cli("info " + ShellQuote(missing));
  EXPECT_EQ(r.Exit, 2);
  EXPECT_NE(r.Err.find(missing), std::string::npos) << r.Err;
}

TEST_F(CliTest, InfoReportsTheDocument) {
  const std::string file = Write("three.pdf", testing::PagesPDF(3, "[0 0 595 842]"));
  auto r = Cli("info " + ShellQuote(file));
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "pages: 3\nversion: 1.4\npage-size: 595 x 842\nrepaired: no\nencrypted: no\n");
}

TEST_F(CliTest, UsageErrorsExit1) {
  for (const char* args : {"", "frobnicate", "info", "render x.pdf", "render x.pdf -o y --format webp",
                           "render x.pdf -o y --dpi abc", "convert x.pdf --jobs 0", "info a b",
                           "convert x.pdf --overwrite --skip-existing"}) {
    EXPECT_EQ(Cli(args).Exit, 1) << args;
  }
  for (const char* sub : {"info", "render", "convert", "object", "images-to-pdf"})
    EXPECT_EQ(Cli(std::string(sub) + " --help").Exit, 0) << sub;
}

TEST_F(CliTest, NotAPdfExits2) {
  const std::string file = Write("junk.pdf", "hello, not a PDF");
  auto r = Cli("info " + ShellQuote(file));
  EXPECT_EQ(r.Exit, 2);
  EXPECT_NE(r.Err.find(file), std::string::npos);
}

TEST_F(CliTest, ConvertRefusesToOverwriteUnlessTold) {
  const std::string file = Write("doc.pdf", testing::PagesPDF(2));
  const std::string out = (FDir / "out").string();
  auto first = Cli("convert " + ShellQuote(file) + " --format bmp -o " + ShellQuote(out));
  ASSERT_EQ(first.Exit, 0) << first.Err;
  EXPECT_TRUE(fs::exists(FDir / "out" / "doc_1.bmp"));
  EXPECT_TRUE(fs::exists(FDir / "out" / "doc_2.bmp"));

  auto again = Cli("convert " + ShellQuote(file) + " --format bmp -o " + ShellQuote(out));
  EXPECT_EQ(again.Exit, 4);
  EXPECT_NE(again.Err.find("doc_1.bmp"), std::string::npos) << again.Err;

  EXPECT_EQ(Cli("convert " + ShellQuote(file) + " --format bmp --skip-existing -o " + ShellQuote(out)).Exit, 0);
  EXPECT_EQ(Cli("convert " + ShellQuote(file) + " --format bmp --overwrite --jobs 2 -o " + ShellQuote(out)).Exit, 0);
}

TEST_F(CliTest, PasswordsDecideExitCode3) {
  const std::string file = RASTELLE_CORPUS_DIR "/pdf/sec-aes-256-r6.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  struct Case { const char* Password; int Exit; };
  for (Case c : {Case{"", 3}, Case{"wrong", 3}, Case{"user", 0}, Case{"owner", 0}}) {
    auto r = Cli("info " + ShellQuote(file) + " --password " + ShellQuote(c.Password));
    EXPECT_EQ(r.Exit, c.Exit) << c.Password;
    // A password never appears in what the tool says.
    if (*c.Password) {
      EXPECT_EQ(r.Err.find(c.Password), std::string::npos) << r.Err;
    }
    if (c.Exit == 0) {
      EXPECT_NE(r.Out.find("encrypted: yes"), std::string::npos) << r.Out;
    }
  }
}

TEST_F(CliTest, ObjectPrintsAnObjectOrExits2) {
  const std::string file = Write("doc.pdf", testing::PagesPDF(1));
  auto r = Cli("object " + ShellQuote(file) + " 2");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("/Pages"), std::string::npos) << r.Out;
  EXPECT_EQ(Cli("object " + ShellQuote(file) + " 99").Exit, 2);
}

}  // namespace
}  // namespace rastelle
