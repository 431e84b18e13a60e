// The options of rastelle-cli as a script or a user at a terminal meets them: page
// choices and their limits, picture sizes, standard input and output, passwords, several
// inputs, resuming, the JSON reports and the progress line.
#include <gtest/gtest.h>
#include <pty.h>
#include <zlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/cli/CliTest.h"
#include "tests/support/MiniPDF.h"

namespace rastelle {
namespace {

using CliOptions = CliTest;

// The width and height in a BMP header.
std::pair<int, int> BmpSize(const std::string& File) {
  // A missing file reads as empty and falls into the size check below, giving {0, 0}.
  const std::string bytes = ReadWholeFile(File).value_or("");
  // 26 bytes reach the end of the height field. Anything shorter, or without the "BM" mark, gives
  // {0, 0}.
  if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return {0, 0};
  // Reads a little-endian 32-bit value starting at byte i.
  const auto at = [&](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]) << 16 | static_cast<unsigned char>(bytes[i + 3]) << 24);
  };
  // Width at offset 18 and height at 22. The height is made positive because a negative height
  // only means rows stored top-down.
  return {at(18), std::abs(at(22))};
}

// Returns only the file names, sorted by the set. The error_code overload gives an empty set for a
// missing folder instead of throwing.
std::set<std::string> FilesIn(const fs::path& Dir) {
  std::set<std::string> names;
  std::error_code ec;
  // Each name is taken without its folder, so the tests compare bare names such as "doc_1.bmp".
  for (const auto& e : fs::directory_iterator(Dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// One blank page, RC4 40-bit with user password "user" and owner password "owner": it has
// no strings or streams, so the Encrypt dictionary alone makes it encrypted.
std::string EncryptedPDF() {
  // Objects are numbered 1 to 4 in list order, which is why the catalog names 2 0 R and the
  // trailer's /Encrypt names 4 0 R.
  return testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
       "<< /Filter /Standard /V 1 /R 2 /Length 40 /P -4"
       " /O <94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f>"
       " /U <0c151e6d669cb13a416a214d9d140bce0058488c402eb88812177cb3832a885d> >>"},
      "/Encrypt 4 0 R /ID [<90795fbd075b84df6d2e9b39fe528d71><90795fbd075b84df6d2e9b39fe528d71>]");
}

// Each case must exit with 1, name the problem on stderr, and leave the output folder without
// files.
TEST_F(CliOptions, PagesOutsideTheDocumentAreUsageErrorsNamingThePageCount) {
  const std::string doc = ShellQuote(Write("two.pdf", testing::PagesPDF(2)));
  const std::string out = ShellQuote((FDir / "out").string());
  struct Case { std::string Args; const char* Says; };
  const Case cases[] = {
      {"render " + doc + " -o " + out + "/p.png --page 99", "two.pdf has 2 pages"},
      {"render " + doc + " -o " + out + "/p.png --page 3", "page 3 is out of range"},
      {"render " + doc + " -o " + out + "/p.png --page 0", "--page takes page numbers from 1"},
      {"render " + doc + " -o " + out + "/p.png --page -1", "--page takes page numbers from 1"},
      {"render " + doc + " -o " + out + "/p.png --page 2x", "--page takes"},
      {"convert " + doc + " -o " + out + " --pages 1-2147483648", "not '2147483648'"},
      {"convert " + doc + " -o " + out + " --pages 2147483648-2147483649", "not '2147483648'"},
      {"convert " + doc + " -o " + out + " --pages 2-3", "two.pdf has 2 pages"},
      {"convert " + doc + " -o " + out + " --pages 2-1", "A <= B"},
      {"convert " + doc + " -o " + out + " --pages current --page 5", "page 5 is out of range"},
      {"convert " + doc + " -o " + out + " --first 3", "two.pdf has 2 pages"},
      {"convert " + doc + " -o " + out + " --first 2 --last 1", "--last must not come before --first"},
      {"convert " + doc + " -o " + out + " --pages 1 --last 2", "exclude each other"},
      {"convert " + doc + " -o " + out + " --dpi 0", "--dpi takes a positive number"},
      {"convert " + doc + " -o " + out + " --scale-to 0", "--scale-to takes"},
      {"convert " + doc + " -o " + out + " --scale-to 10 --dpi 72", "exclude each other"},
      {"convert " + doc + " -o " + out + " --jobs 65", "--jobs takes"},
      {"convert " + doc + " " + doc + " -o " + out, "would write the same output files"},
      {"convert - - -o " + out + " </dev/null", "only once"},
      {"info " + doc + " --password a --password-file b", "exclude each other"},
      {"info " + doc + " --password-file " + ShellQuote((FDir / "none").string()), "cannot read the password file"},
  };
  // Every case runs even after a failure, and each message carries the command and its stderr.
  for (const Case& c : cases) {
    const auto r = Cli(c.Args);
    EXPECT_EQ(r.Exit, 1) << c.Args << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << c.Args << "\n" << r.Err;
    EXPECT_TRUE(FilesIn(FDir / "out").empty()) << c.Args;
  }
}

// Output files are named after the input with the page number, "doc_N.bmp". The options choose
// which pages are written.
TEST_F(CliOptions, PageOptionsChooseTheFiles) {
  const std::string doc = ShellQuote(Write("doc.pdf", testing::PagesPDF(3)));
  struct Case { const char* Options; std::set<std::string> Files; };
  const Case cases[] = {
      {"", {"doc_1.bmp", "doc_2.bmp", "doc_3.bmp"}},
      {"--pages 2", {"doc_2.bmp"}},
      {"--pages 2-3", {"doc_2.bmp", "doc_3.bmp"}},
      {"--pages current --page 3", {"doc_3.bmp"}},
      {"--first 2", {"doc_2.bmp", "doc_3.bmp"}},
      {"--last 1", {"doc_1.bmp"}},
      {"-f 2 -l 2", {"doc_2.bmp"}},
      {"-f 2 -l 99", {"doc_2.bmp", "doc_3.bmp"}},  // as pdftoppm: the last page stops at the end
  };
  for (const Case& c : cases) {
    // Cleared before each case so one case's files cannot count for the next.
    fs::remove_all(FDir / "out");
    const auto r = Cli("convert " + doc + " --format bmp -o " + ShellQuote((FDir / "out").string()) + " " + c.Options);
    EXPECT_EQ(r.Exit, 0) << c.Options << "\n" << r.Err;
    EXPECT_EQ(FilesIn(FDir / "out"), c.Files) << c.Options;
  }
}

// Both render and convert must give the same pixel size. Sizes are rounded up: for an A4 page with
// --scale-to 1754, 595.28 / 841.89 × 1754 = 1240.2, which gives 1241.
TEST_F(CliOptions, ResolutionOrLongerSideSizeThePicture) {
  struct Case { const char* MediaBox; const char* PageExtra; const char* Options; int Width, Height; };
  const Case cases[] = {
      {"[0 0 300 200]", "", "", 459, 306},  // 110 dpi: 458.3 and 305.6 rounded up
      {"[0 0 300 200]", "", "--dpi 72", 300, 200},
      {"[0 0 300 200]", "", "--dpi 144", 600, 400},
      {"[0 0 300 200]", "", "--scale-to 100", 100, 67},
      {"[0 0 300 200]", "/Rotate 90", "--scale-to 100", 67, 100},
      {"[0 0 300 200]", "/CropBox [0 0 100 50]", "--scale-to 40", 40, 20},
      {"[0 0 612 792]", "", "--scale-to 1000", 773, 1000},
      {"[0 0 595.28 841.89]", "", "--scale-to 1754", 1241, 1754},
  };
  for (const Case& c : cases) {
    const std::string doc = ShellQuote(Write("page.pdf", testing::PagesPDF(1, c.MediaBox, c.PageExtra)));
    const fs::path rendered = FDir / "r.bmp", converted = FDir / "out" / "page_1.bmp";
    fs::remove_all(FDir / "out");
    const auto render = Cli("render " + doc + " --format bmp -o " + ShellQuote(rendered.string()) + " " + c.Options);
    const auto convert = Cli("convert " + doc + " --format bmp -o " + ShellQuote((FDir / "out").string()) + " " + c.Options);
    ASSERT_EQ(render.Exit, 0) << c.Options << render.Err;
    ASSERT_EQ(convert.Exit, 0) << c.Options << convert.Err;
    EXPECT_EQ(BmpSize(rendered.string()), std::make_pair(c.Width, c.Height)) << c.MediaBox << " " << c.Options;
    EXPECT_EQ(BmpSize(converted.string()), std::make_pair(c.Width, c.Height)) << c.MediaBox << " " << c.Options;
  }
}

// "-" stands for standard input as the document and for standard output as the picture.
TEST_F(CliOptions, StandardInputAndOutputStandForFiles) {
  const std::string doc = ShellQuote(Write("doc.pdf", testing::PagesPDF(2, "[0 0 72 36]")));
  const std::string out = ShellQuote((FDir / "out").string());
  const auto piped = Cli("render - -o - --format bmp --dpi 72 <" + doc);
  ASSERT_EQ(piped.Exit, 0) << piped.Err;
  // Written to a file so BmpSize can read the header of the piped picture.
  Write("piped.bmp", piped.Out);
  EXPECT_EQ(BmpSize((FDir / "piped.bmp").string()), std::make_pair(72, 36));

  const auto info = Cli("info - <" + doc);
  EXPECT_EQ(info.Exit, 0) << info.Err;
  // rfind with start 0 can match only at position 0, so this checks that the output begins with
  // that line.
  EXPECT_EQ(info.Out.rfind("pages: 2\n", 0), 0u) << info.Out;

  const auto convert = Cli("convert - --format bmp -o " + out + " --jobs 2 <" + doc);
  EXPECT_EQ(convert.Exit, 0) << convert.Err;
  // A document from standard input is named "stdin" in the output file names.
  EXPECT_EQ(FilesIn(FDir / "out"), (std::set<std::string>{"stdin_1.bmp", "stdin_2.bmp"}));

  // Empty standard input is not a document: exit 2 with a message naming standard input.
  const auto junk = Cli("info - </dev/null");
  EXPECT_EQ(junk.Exit, 2);
  EXPECT_NE(junk.Err.find("standard input"), std::string::npos) << junk.Err;
}

// Run from inside the folder so the argument is the bare name "-odd.pdf". It reads as an option
// unless "--" comes before it.
TEST_F(CliOptions, DoubleDashEndsTheOptions) {
  Write("-odd.pdf", testing::PagesPDF(1));
  const auto named = RunCommand("cd " + ShellQuote(FDir.string()) + " && " + ShellQuote(kCli) + " info -- -odd.pdf");
  EXPECT_EQ(named.Exit, 0) << named.Err;
  const auto without = RunCommand("cd " + ShellQuote(FDir.string()) + " && " + ShellQuote(kCli) + " info -odd.pdf");
  EXPECT_EQ(without.Exit, 1);
  EXPECT_NE(without.Err.find("unknown option -odd.pdf"), std::string::npos) << without.Err;
}

// Exit 3 means the document stayed locked. Either the user or the owner password opens it. Only
// the first line of a password file counts, without its CR LF.
TEST_F(CliOptions, PasswordsComeFromTheOptionAFileOrTheEnvironment) {
  const std::string doc = ShellQuote(Write("locked.pdf", EncryptedPDF()));
  const std::string userFile = ShellQuote(Write("user.txt", "user\r\nsecond line ignored\n"));
  const std::string wrongFile = ShellQuote(Write("wrong.txt", "wrong\n"));
  struct Case { std::string Prefix, Options; int Exit; };
  const Case cases[] = {
      {"", "", 3},
      {"", "--password user", 0},
      {"", "--password owner", 0},
      {"", "--password wrong", 3},
      {"", "--password-file " + userFile, 0},
      {"", "--password-file " + wrongFile, 3},
      {"RASTELLE_PASSWORD=user ", "", 0},
      {"RASTELLE_PASSWORD=wrong ", "", 3},
      {"RASTELLE_PASSWORD=wrong ", "--password-file " + userFile, 0},  // the option wins
  };
  for (const Case& c : cases) {
    // "env -u" drops any RASTELLE_PASSWORD the test itself inherited, and a case's prefix can then
    // set its own.
    const auto r = RunCommand("env -u RASTELLE_PASSWORD " + c.Prefix + ShellQuote(kCli) + " info " + doc + " " + c.Options);
    EXPECT_EQ(r.Exit, c.Exit) << c.Prefix << c.Options << "\n" << r.Err;
    if (c.Exit == 0) {
      EXPECT_NE(r.Out.find("encrypted: yes"), std::string::npos) << r.Out;
    }
    // A password never appears in what the tool says.
    for (const char* secret : {"user", "wrong"}) {
      EXPECT_EQ(r.Err.find(std::string("password ") + secret), std::string::npos) << r.Err;
    }
  }
}

// A folder contributes its .pdf files in any letter case. Other files and subfolders are left out,
// so d.pdf and notes.txt give no pictures. This leaves 3 files and 4 pages.
TEST_F(CliOptions, ConvertTakesFilesAndTheFoldersOfPdfs) {
  fs::create_directories(FDir / "in" / "deeper");
  Write("in/a.pdf", testing::PagesPDF(1));
  Write("in/b.PDF", testing::PagesPDF(2));
  Write("in/notes.txt", "not a PDF");
  Write("in/deeper/d.pdf", testing::PagesPDF(1));
  const std::string single = Write("e.pdf", testing::PagesPDF(1));
  const auto r = Cli("convert " + ShellQuote((FDir / "in").string()) + " " + ShellQuote(single) +
                     " --format bmp -o " + ShellQuote((FDir / "out").string()));
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(FilesIn(FDir / "out"), (std::set<std::string>{"a_1.bmp", "b_1.bmp", "b_2.bmp", "e_1.bmp"}));
  EXPECT_EQ(r.Out, "files: 3 done, 0 failed\npages: 4 written, 0 skipped, 0 failed\n");
}

TEST_F(CliOptions, SkipExistingResumesAnInterruptedBatch) {
  const std::string doc = ShellQuote(Write("doc.pdf", testing::PagesPDF(3)));
  const std::string out = ShellQuote((FDir / "out").string());
  ASSERT_EQ(Cli("convert " + doc + " --format bmp -o " + out).Exit, 0);
  // Removing one picture simulates an interrupted run. The resumed run writes only that picture
  // and counts the other two as skipped.
  fs::remove(FDir / "out" / "doc_2.bmp");
  const auto resumed = Cli("convert " + doc + " --format bmp --skip-existing -o " + out);
  EXPECT_EQ(resumed.Exit, 0) << resumed.Err;
  EXPECT_EQ(resumed.Out, "files: 1 done, 0 failed\npages: 1 written, 2 skipped, 0 failed\n");
  EXPECT_TRUE(fs::exists(FDir / "out" / "doc_2.bmp"));
}

// The file is repaired on reading, and its content holds an unknown operator twice. The repair and
// the operator appear only with --verbose, and --quiet wins over it.
TEST_F(CliOptions, VerboseAndJsonTellWhatWasRepairedOrSkipped) {
  const std::string content = "xyz 0 0 10 10 re f xyz";
  std::string pdf = testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
  // The cross-reference table blanked out: the file is read by scanning it.
  const std::size_t t0 = pdf.rfind("\nxref\n") + 1, t1 = pdf.find("trailer", t0);
  // Only the table's bytes become spaces, and newlines stay, so the file keeps its length and the
  // offsets of everything else.
  for (std::size_t i = t0; i < t1; ++i)
    if (pdf[i] != '\n') pdf[i] = ' ';
  const std::string doc = ShellQuote(Write("damaged.pdf", pdf));
  const std::string repaired = "the cross-reference table is damaged; the file was repaired by scanning it for objects";

  const auto info = Cli("info " + doc + " --json");
  EXPECT_NE(info.Out.find("\"warnings\":[\"" + repaired + "\"]"), std::string::npos) << info.Out;
  const auto quiet = Cli("render " + doc + " --format bmp -o " + ShellQuote((FDir / "a.bmp").string()));
  EXPECT_EQ(quiet.Exit, 0) << quiet.Err;
  EXPECT_EQ(quiet.Err, "");
  const auto render = Cli("render " + doc + " --format bmp --verbose -o " + ShellQuote((FDir / "b.bmp").string()));
  const auto convert = Cli("convert " + doc + " --format bmp --verbose --quiet -o " + ShellQuote((FDir / "out").string()));
  // The earlier convert already wrote into out, hence --overwrite for this run.
  const auto verbose = Cli("convert " + doc + " --format bmp --verbose --overwrite -o " + ShellQuote((FDir / "out").string()));
  for (const auto& r : {render, verbose}) {
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_NE(r.Err.find(repaired), std::string::npos) << r.Err;
    const std::size_t unknown = r.Err.find("page 1: unknown operator xyz skipped\n");
    EXPECT_NE(unknown, std::string::npos) << r.Err;
    // The first hit starts 8 characters after unknown, where "unknown operator" begins in "page 1:
    // ...". Searching from unknown + 9 skips it, so any hit is a second report of the same
    // operator.
    EXPECT_EQ(r.Err.find("unknown operator", unknown + 9), std::string::npos) << "once only:\n" << r.Err;
  }
  EXPECT_EQ(convert.Err, "");  // --quiet wins
}

// /Rotate 90 turns the 300 by 200 media box into a reported width of 200 and height of 300.
TEST_F(CliOptions, JsonReportsForScripts) {
  const std::string doc = Write("doc.pdf", testing::PagesPDF(2, "[0 0 300 200]", "/Rotate 90"));
  const auto info = Cli("info " + ShellQuote(doc) + " --json");
  EXPECT_EQ(info.Exit, 0) << info.Err;
  EXPECT_EQ(info.Out, "{\"file\":\"" + doc + "\",\"pages\":2,\"version\":\"1.4\",\"encrypted\":false,\"repaired\":false,"
                      "\"page_sizes\":[{\"width\":200,\"height\":300},{\"width\":200,\"height\":300}],\"warnings\":[]}\n");

  Write("junk.pdf", "not a PDF");
  // Run from inside the folder so the report names the files and the output folder exactly as they
  // were given.
  const auto batch = RunCommand("cd " + ShellQuote(FDir.string()) + " && " + ShellQuote(kCli) +
                                " convert doc.pdf junk.pdf --format bmp -o out --json --quiet");
  // One file that cannot be opened makes the whole batch exit with 2. That file's failure has a
  // null page because no page was reached.
  EXPECT_EQ(batch.Exit, 2) << batch.Err;
  EXPECT_EQ(batch.Out,
            "{\"output\":\"out\",\"exit\":2,\"files_done\":1,\"files_failed\":1,\"pages_written\":2,"
            "\"pages_skipped\":0,\"pages_failed\":0,\"files\":["
            "{\"file\":\"doc.pdf\",\"exit\":0,\"pages\":2,\"written\":2,\"skipped\":0,\"failures\":[]},"
            "{\"file\":\"junk.pdf\",\"exit\":2,\"pages\":0,\"written\":0,\"skipped\":0,\"failures\":"
            "[{\"page\":null,\"reason\":\"cannot open junk.pdf: not a PDF file, or damaged beyond repair\"}]}]}\n");
  // The text summary names the failure and its reason.
  const auto text = RunCommand("cd " + ShellQuote(FDir.string()) + " && " + ShellQuote(kCli) +
                               " convert doc.pdf junk.pdf --format bmp -o out --skip-existing");
  // Both pages of doc.pdf already exist from the JSON run, so --skip-existing counts them as
  // skipped.
  EXPECT_EQ(text.Out, "files: 1 done, 1 failed\npages: 0 written, 2 skipped, 0 failed\n"
                      "failed: junk.pdf: cannot open junk.pdf: not a PDF file, or damaged beyond repair\n");
}

// Both forms must print a first line starting with "rastelle-cli " and name the cairo library.
TEST_F(CliOptions, VersionNamesTheProgramAndItsLibraries) {
  for (const char* option : {"--version", "-V"}) {
    const auto r = Cli(option);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out.rfind("rastelle-cli ", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("cairo "), std::string::npos) << r.Out;
  }
}

// A 2 x 1 24-bit BMP: red, blue.
std::string TinyBmp() {
  std::string bmp = "BM";
  // Appends v as bytes little-endian bytes, the byte order BMP headers use.
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(62, 4), put(0, 4), put(54, 4);                    // file size, reserved, pixel offset
  put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(24, 2);  // header, 2 x 1, one plane, 24 bits
  // Compression none, image size 8 bytes, 2835 pixels per metre in each direction, and no palette
  // entries.
  put(0, 4), put(8, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // BGR red, BGR blue, row padding
  return bmp;
}

// A file that cannot be read as an image fails the whole run with exit 4 and writes no pages. For
// that case only the start of the JSON is compared, because the error text follows.
TEST_F(CliOptions, ImagesToPdfReportsAsJson) {
  const std::string image = ShellQuote(Write("tiny.bmp", TinyBmp()));
  const std::string junk = ShellQuote(Write("junk.png", "not an image"));
  const std::string out = (FDir / "out.pdf").string();
  struct Case { std::string Images; int Exit; std::string Json; };
  const Case cases[] = {
      {image + " " + image, 0, "{\"output\":\"" + out + "\",\"exit\":0,\"pages\":2,\"error\":null}\n"},
      {image + " " + junk, 4, "{\"output\":\"" + out + "\",\"exit\":4,\"pages\":0,\"error\":\""},
  };
  for (const Case& c : cases) {
    const auto r = Cli("images-to-pdf " + c.Images + " -o " + ShellQuote(out) + " --json --quiet");
    EXPECT_EQ(r.Exit, c.Exit) << c.Images << "\n" << r.Err;
    EXPECT_EQ(r.Out.substr(0, c.Json.size()), c.Json) << c.Images;
  }
}

// Runs a command with its stderr on a new pseudo-terminal and returns what it wrote there.
std::string StderrOnTerminal(const std::string& CommandLine) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no pty)";
  const pid_t child = ::fork();
  // The child makes the slave its stderr and runs the command through sh. If execl fails, it exits
  // with 127.
  if (child == 0) {
    ::close(master);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
    ::execl("/bin/sh", "sh", "-c", (CommandLine + " >/dev/null").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  std::string seen;
  char buf[4096];
  // The parent closed its copy of the slave, so once the child and its command have exited no
  // writer is left. read then stops returning data and the loop ends.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  return seen;
}

// On a terminal, convert draws a progress line with the page, the page count and the time left.
// With --quiet, or with stderr on a pipe, nothing is written.
TEST_F(CliOptions, ProgressLineOnATerminalOnly) {
  const std::string doc = ShellQuote(Write("doc.pdf", testing::PagesPDF(3)));
  const std::string convert = ShellQuote(kCli) + " convert " + doc + " --format bmp --overwrite -o " +
                              ShellQuote((FDir / "out").string());
  const std::string terminal = StderrOnTerminal(convert);
  // Each state rewrites the line: back to its start, erase, the new text.
  EXPECT_NE(terminal.find("\r\x1b[K"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("doc.pdf: page 1 of 3"), std::string::npos) << terminal;
  // After the page count comes a comma and the time estimate, which ends in " s left".
  EXPECT_NE(terminal.find("doc.pdf: page 3 of 3, "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" s left"), std::string::npos) << terminal;
  EXPECT_EQ(StderrOnTerminal(convert + " --quiet"), "");
  const auto piped = RunCommand(convert);
  EXPECT_EQ(piped.Exit, 0);
  EXPECT_EQ(piped.Err, "");
}

// A Flate stream of Bytes zero bytes, compressed piece by piece to keep the test's memory small.
std::string DeflatedZeros(std::size_t Bytes) {
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buf[1 << 16];
  // The loop also runs while zlib still holds unread input, so a chunk is used up before the next
  // one is fed.
  for (std::size_t left = Bytes; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0) {
      const std::size_t take = std::min(left, zeros.size());
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = static_cast<uInt>(take);
      left -= take;
    }
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    deflate(&z, Z_NO_FLUSH);
    // Keeps only the part of the 64 KiB buffer that deflate filled.
    out.append(buf, sizeof buf - z.avail_out);
  }
  // Z_FINISH is repeated because one call can fill the output buffer before the stream is
  // complete. Z_STREAM_END marks the end.
  for (int rc = Z_OK; rc != Z_STREAM_END;) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = deflate(&z, Z_FINISH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  deflateEnd(&z);
  return out;
}

// Object 3 is the stream. "--decoded" writes its decoded bytes to stdout.
TEST_F(CliOptions, DecodedObjectStoppedByTheLimitSaysSo) {
  // Below the limit nothing is said.
  const std::string small = DeflatedZeros(1000);
  const std::string fine = ShellQuote(Write("fine.pdf", testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
       "<< /Length " + std::to_string(small.size()) + " /Filter /FlateDecode >>\nstream\n" + small + "\nendstream"})));
  const auto ok = Cli("object " + fine + " 3 --decoded");
  EXPECT_EQ(ok.Exit, 0) << ok.Err;
  EXPECT_EQ(ok.Out, std::string(1000, '\0'));
  // The large case runs only when RASTELLE_SLOW_TESTS is set.
  if (!std::getenv("RASTELLE_SLOW_TESTS")) GTEST_SKIP() << "decodes 1 GiB: runs with ./x test --all";
  // 4096 bytes more than 1 GiB, so decoding must stop at the limit.
  const std::string bomb = DeflatedZeros((std::size_t{1} << 30) + 4096);
  const std::string doc = ShellQuote(Write("bomb.pdf", testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
       "<< /Length " + std::to_string(bomb.size()) + " /Filter /FlateDecode >>\nstream\n" + bomb + "\nendstream"})));
  const std::string exitFile = (FDir / "exit").string(), errFile = (FDir / "err").string();
  // Stdout goes through wc -c, which hides the program's exit status. The subshell therefore
  // writes the status to a file, and stderr goes to another file.
  const auto r = RunCommand("(" + ShellQuote(kCli) + " object " + doc + " 3 --decoded 2>" + ShellQuote(errFile) +
                            "; echo $? >" + ShellQuote(exitFile) + ") | wc -c");
  // Exactly 2^30 = 1073741824 bytes arrive: decoding stops at the limit, and what was decoded up
  // to it is still written.
  EXPECT_EQ(r.Out, std::to_string(std::size_t{1} << 30) + "\n");  // all that was decoded is written
  EXPECT_EQ(ReadWholeFile(exitFile).value_or(""), "4\n");
  EXPECT_NE(ReadWholeFile(errFile).value_or("").find("reaches the limit of 1 GiB"), std::string::npos);
}

}  // namespace
}  // namespace rastelle
