/*
 * Runs the command-line program with shell-quoted arguments through the CliTest fixture and checks
 * its exit status, output text and error text. The expected codes are 0 for success and for
 * --help, 1 for usage errors, 2 for a file that is missing, is not a PDF or lacks the asked
 * object, and 4 when convert would overwrite existing output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/MiniPDF.h"
#include "tests/cli/CliTest.h"
#include "tests/support/RunCommand.h"

namespace rastelle {
namespace {


TEST_F(CliTest, InfoOnMissingFileExits2NamingIt) {
  // The path lies in the test folder but is never written, so info must fail on it, and the
  // message must quote the full path.
  const std::string missing = (FDir / "missing.pdf").string();
  auto r = Cli("info " + ShellQuote(missing));
  EXPECT_EQ(r.Exit, 2);
  EXPECT_NE(r.Err.find(missing), std::string::npos) << r.Err;
}

TEST_F(CliTest, InfoReportsTheDocument) {
  // The page box given to PagesPDF is expected back on the page-size line as 595 x 842.
  const std::string file = Write("three.pdf", testing::PagesPDF(3, "[0 0 595 842]"));
  auto r = Cli("info " + ShellQuote(file));
  ASSERT_EQ(r.Exit, 0) << r.Err;
  // An exact comparison, so the line order and the final newline are part of what is checked.
  EXPECT_EQ(r.Out, "pages: 3\nversion: 1.4\npage-size: 595 x 842\nrepaired: no\nencrypted: no\n");
}

TEST_F(CliTest, UsageErrorsExit1) {
  // x.pdf does not exist, so exit 1 rather than 2 shows that arguments are checked before any file
  // is opened; the cases are no subcommand, an unknown one, a missing file, an unknown format, a
  // non-numeric dpi, zero jobs, an extra argument and two conflicting flags.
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
  // One file per page, named from the source's stem and the page number; two pages give one digit,
  // so doc_1 and doc_2.
  auto first = Cli("convert " + ShellQuote(file) + " --format bmp -o " + ShellQuote(out));
  ASSERT_EQ(first.Exit, 0) << first.Err;
  EXPECT_TRUE(fs::exists(FDir / "out" / "doc_1.bmp"));
  EXPECT_TRUE(fs::exists(FDir / "out" / "doc_2.bmp"));

  // A repeat of the same command finds doc_1.bmp already there, exits 4 and names it.
  auto again = Cli("convert " + ShellQuote(file) + " --format bmp -o " + ShellQuote(out));
  EXPECT_EQ(again.Exit, 4);
  EXPECT_NE(again.Err.find("doc_1.bmp"), std::string::npos) << again.Err;

  // Either flag lets the run go ahead, and --overwrite also works with two jobs.
  EXPECT_EQ(Cli("convert " + ShellQuote(file) + " --format bmp --skip-existing -o " + ShellQuote(out)).Exit, 0);
  EXPECT_EQ(Cli("convert " + ShellQuote(file) + " --format bmp --overwrite --jobs 2 -o " + ShellQuote(out)).Exit, 0);
}

TEST_F(CliTest, ObjectPrintsAnObjectOrExits2) {
  const std::string file = Write("doc.pdf", testing::PagesPDF(1));
  // Object 2 of the generated document is expected to hold /Pages, while object 99 does not exist
  // and gives exit 2.
  auto r = Cli("object " + ShellQuote(file) + " 2");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("/Pages"), std::string::npos) << r.Out;
  EXPECT_EQ(Cli("object " + ShellQuote(file) + " 99").Exit, 2);
}

}  // namespace
}  // namespace rastelle
