// rastelle-cli against input built to exhaust it and against interruptions: every run
// ends with an honest exit status, and no failure leaves a file.
#include <signal.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "pdf/core/StreamFilters.h"
#include "tests/cli/CliTest.h"
#include "tests/support/MiniPDF.h"

namespace rastelle {
namespace {

using testing::MiniPDF;

// Object 3 is the only page, with the given MediaBox; object 4 is its content, passed in whole as
// ContentObject.
std::string OnePage(const std::string& MediaBox, const std::string& ContentObject) {
  return MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox " + MediaBox + " /Contents 4 0 R >>", ContentObject});
}

std::string StreamObject(const std::string& Data, const std::string& Filter = "") {
  // Length is the exact byte count of Data; Filter is spliced in as written, so it must begin with
  // a space.
  return "<< /Length " + std::to_string(Data.size()) + Filter + " >>\nstream\n" + Data + "\nendstream";
}

// The names in Folder, hidden ones (temporaries) included.
std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool CompletePng(const fs::path& File) {
  const std::string data = ReadWholeFile(File.string()).value_or("");
  // Looks for the 8-byte PNG signature at the start and the IEND type 8 bytes before the end,
  // where its 4-byte CRC follows; a cut-off file fails the second check.
  return data.size() > 20 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
         data.compare(data.size() - 8, 4, "IEND") == 0;
}

// Starts the tool with Args (and TMPDIR set to Temp), waits until Ready() holds, sends
// Signal and returns how the process ended.
int InterruptWhen(const std::vector<std::string>& Args, const fs::path& Temp, const std::function<bool()>& Ready,
                  int Signal) {
  const pid_t child = ::fork();
  // TMPDIR is set only in the child, before the exec; if execv returns, the child leaves with 127
  // through _exit, so no test cleanup runs there.
  if (child == 0) {
    ::setenv("TMPDIR", Temp.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(kCli.c_str())};
    for (const auto& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(kCli.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // Polls each millisecond; if the tool exits before Ready holds, that status comes back and no
  // signal is sent.
  for (;;) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;  // finished first
    if (Ready()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, Signal);
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(CliTest, PageCountsComeFromTheTreeNotFromCount) {
  // Count claims 2147483647 pages while Kids holds one, so both the page count and the single file
  // count_1.png show the tree was walked.
  const std::string file = Write("count.pdf", MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>",
                                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>"}));
  auto info = Cli("info " + ShellQuote(file));
  ASSERT_EQ(info.Exit, 0) << info.Err;
  EXPECT_NE(info.Out.find("pages: 1\n"), std::string::npos) << info.Out;
  auto convert = Cli("convert " + ShellQuote(file) + " -o " + ShellQuote((FDir / "out").string()));
  EXPECT_EQ(convert.Exit, 0) << convert.Err;
  EXPECT_EQ(Names(FDir / "out"), std::vector<std::string>{"count_1.png"});
}

TEST_F(CliTest, PagesPastTheirBudgetFailWithoutLeavingAFile) {
  // 2 x 64 MiB of fills behind two Flate stages (a few kilobytes in the file); a page whose
  // surfaces would take 1.4 GB at 110 dpi, in a format that needs the whole picture at once
  // (PNG draws it in bands); a page past the pixel limit.
  std::string fills;
  // Each block is 1024 fills of 13 bytes, 13312 bytes; the loop below stops at the first size of
  // 64 MiB or more.
  for (int i = 0; i < 1024; ++i) fills += "0 0 1 1 re f\n";
  std::string content;
  while (content.size() < (std::size_t{64} << 20)) content += fills;
  const std::string bomb = FlateEncode(FlateEncode(content));
  struct Case { const char* Name; std::string Pdf; const char* Format; const char* Reason; };
  const Case cases[] = {
      {"bomb", OnePage("[0 0 200 200]", StreamObject(bomb, " /Filter [/FlateDecode /FlateDecode]")), "png", "bomb"},
      {"huge", OnePage("[0 0 9300 9300]", StreamObject("0 0 1 1 re f")), "jpg", "too large"},
      {"over", OnePage("[0 0 14000 14000]", StreamObject("0 0 1 1 re f")), "png", "too large"},
  };
  for (const Case& c : cases) {
    const std::string file = Write(std::string(c.Name) + ".pdf", c.Pdf);
    const std::string out = (FDir / (std::string(c.Name) + "." + c.Format)).string();
    // Seeds the output so a failed render can be seen to leave the earlier file exactly as it was.
    ASSERT_TRUE(WriteFileAtomically(out, "an earlier good picture"));
    auto r = Cli("render " + ShellQuote(file) + " --format " + c.Format + " -o " + ShellQuote(out));
    EXPECT_EQ(r.Exit, 4) << c.Name << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.Name << ": " << r.Err;
    EXPECT_EQ(ReadWholeFile(out).value_or(""), "an earlier good picture") << c.Name;
    fs::remove(out);
    // convert writes into a folder named after the case; it must also end with exit 4, and that
    // folder must hold nothing.
    auto convert = Cli("convert " + ShellQuote(file) + " --format " + c.Format + " -o " +
                       ShellQuote((FDir / c.Name).string()));
    EXPECT_EQ(convert.Exit, 4) << c.Name << ": " << convert.Err;
    EXPECT_TRUE(fs::is_empty(FDir / c.Name)) << c.Name;
  }
}

TEST_F(CliTest, ParallelPagesShareOneMemoryBudget) {
  // Two pages of 600 x 600 pixels: a surface of 2.5 MB each, slow enough to overlap.
  std::string content;
  // 20000 fills with origins cycling through 400 and 500 values keep each page busy long enough
  // for two jobs to overlap; both pages use content object 5.
  for (int i = 0; i < 20000; ++i) content += std::to_string(i % 400) + " " + std::to_string(i % 500) + " 90 70 re f\n";
  const std::string pdf = MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents 5 0 R >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents 5 0 R >>",
                                   StreamObject(content)});
  const std::string file = Write("two.pdf", pdf);
  // 4 MB hold either page but not both: the one that finds the memory taken is rendered
  // again once the other is done. 2 MB hold neither: each fails as too large, alone too.
  auto together = RunCommand("env RASTELLE_RENDER_MEMORY_MB=4 " + ShellQuote(kCli) + " convert " + ShellQuote(file) +
                      " --dpi 72 --jobs 2 -o " + ShellQuote((FDir / "four").string()));
  EXPECT_EQ(together.Exit, 0) << together.Err;
  EXPECT_EQ(Names(FDir / "four"), (std::vector<std::string>{"two_1.png", "two_2.png"}));
  auto alone = RunCommand("env RASTELLE_RENDER_MEMORY_MB=2 " + ShellQuote(kCli) + " convert " + ShellQuote(file) +
                   " --dpi 72 --jobs 2 -o " + ShellQuote((FDir / "two").string()));
  EXPECT_EQ(alone.Exit, 4) << alone.Err;
  EXPECT_NE(alone.Err.find("too large"), std::string::npos) << alone.Err;
  EXPECT_TRUE(fs::is_empty(FDir / "two"));
}

TEST_F(CliTest, OutputLinksAreReplacedNeverWrittenThrough) {
  const std::string file = Write("doc.pdf", testing::PagesPDF(2, "[0 0 72 72]"));
  const fs::path out = FDir / "out", elsewhere = FDir / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  ASSERT_TRUE(WriteFileAtomically((elsewhere / "precious").string(), "keep"));
  // One link dangles and one points at a real file; neither target may be created or changed by
  // either run.
  fs::create_symlink(elsewhere / "planted.png", out / "doc_1.png");  // dangling
  fs::create_symlink(elsewhere / "precious", out / "doc_2.png");

  // A link, even a dangling one, is a name already taken.
  auto refused = Cli("convert " + ShellQuote(file) + " -o " + ShellQuote(out.string()));
  EXPECT_EQ(refused.Exit, 4) << refused.Err;
  EXPECT_NE(refused.Err.find("doc_1.png"), std::string::npos) << refused.Err;

  // With --overwrite each link must give way to a regular file holding a complete PNG, and
  // elsewhere must still hold only precious with its text.
  auto r = Cli("convert " + ShellQuote(file) + " --overwrite -o " + ShellQuote(out.string()));
  ASSERT_EQ(r.Exit, 0) << r.Err;
  for (const char* name : {"doc_1.png", "doc_2.png"}) {
    EXPECT_FALSE(fs::is_symlink(out / name)) << name;
    EXPECT_TRUE(CompletePng(out / name)) << name;
  }
  EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"precious"});
  EXPECT_EQ(ReadWholeFile((elsewhere / "precious").string()).value(), "keep");
}

TEST_F(CliTest, AnInterruptedConvertLeavesOnlyCompletePictures) {
  // Pages slow enough to be caught in the middle: many overlapping transparent-free fills.
  std::string content;
  // 4000 fills of 300 x 300 points at shifting origins, drawn by all 40 pages from one shared
  // stream.
  for (int i = 0; i < 4000; ++i)
    content += std::to_string(i % 500) + " " + std::to_string(i % 700) + " 300 300 re f\n";
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>"};
  constexpr int kPages = 40;
  std::string kids;
  // Pages are objects 3 to 42; object kPages + 3, that is 43, is the content stream appended last.
  for (int i = 0; i < kPages; ++i) kids += std::to_string(i + 3) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  for (int i = 0; i < kPages; ++i)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                     std::to_string(kPages + 3) + " 0 R >>");
  bodies.push_back(StreamObject(content));
  const std::string file = Write("slow.pdf", MiniPDF(bodies));
  // Each signal gets its own folder; the run is cut once three names are there, hidden temporaries
  // counted too.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const fs::path out = FDir / ("out" + std::to_string(signal));
    fs::create_directories(out);
    const int status = InterruptWhen({"convert", file, "--jobs", "2", "-o", out.string()}, FDir,
                                     [&] { return Names(out).size() >= 3; }, signal);
    // The tool must die by the same signal rather than exit normally, so whoever ran it sees the
    // interruption.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    const auto names = Names(out);
    // Fewer than 40 names shows the signal came mid-run rather than after the last page.
    EXPECT_LT(names.size(), static_cast<std::size_t>(kPages)) << "the run ended before the signal";
    for (const auto& name : names) {
      // A leading dot marks a leftover temporary; every other name must be a complete PNG.
      EXPECT_NE(name.front(), '.') << "a temporary is left: " << name;
      EXPECT_TRUE(CompletePng(out / name)) << name;
    }
  }
}

// A w × h 24-bit BMP of one grey.
std::string Bmp(int W, int H) {
  // Rows are padded to a multiple of 4 bytes: W = 4 gives 12, W = 900 gives 2700, W = 5 gives 15
  // rounded up to 16.
  const int row = (3 * W + 3) / 4 * 4;
  // 54 header bytes, a 14-byte file header and a 40-byte info header, come before the rows.
  const int size = 54 + row * H;
  // Every byte starts as 0x80, giving the grey pixels; the header fields below overwrite their
  // bytes.
  std::string b(static_cast<std::size_t>(size), '\x80');
  auto put = [&](int At, std::uint32_t V, int Bytes) {
    // Stores V little-endian, low byte first, in Bytes bytes from offset At.
    for (int i = 0; i < Bytes; ++i) b[static_cast<std::size_t>(At + i)] = static_cast<char>(V >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(W), 4);
  put(22, static_cast<std::uint32_t>(H), 4);
  // One plane, 24 bits a pixel, compression 0, the pixel data size, 2835 pixels per metre both
  // ways, and no palette.
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, static_cast<std::uint32_t>(row * H), 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  put(46, 0, 4);
  put(50, 0, 4);
  return b;
}

TEST_F(CliTest, ImagesToPdfKeepsItsInputsAndSaysWhatItLeavesOut) {
  const std::string image = Write("a.bmp", Bmp(4, 4));
  // Naming the input as the output is a usage error, exit 1, and the BMP must keep its exact
  // bytes.
  auto same = Cli("images-to-pdf " + ShellQuote(image) + " -o " + ShellQuote(image));
  EXPECT_EQ(same.Exit, 1) << same.Err;
  EXPECT_EQ(ReadWholeFile(image).value(), Bmp(4, 4));

  // A TIFF of three pages gives its first, with a word on stderr.
  const std::string tiff = (FDir / "three.tif").string();
  {
    // Three one-row, 4-pixel grey pages; each TIFFWriteDirectory ends a page and starts the next.
    TIFF* t = TIFFOpen(tiff.c_str(), "w");
    ASSERT_TRUE(t);
    std::uint8_t row[4] = {0, 255, 0, 255};
    for (int page = 0; page < 3; ++page) {
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFWriteScanline(t, row, 0, 0);
      TIFFWriteDirectory(t);
    }
    TIFFClose(t);
  }
  const std::string pdf = (FDir / "out.pdf").string();
  auto r = Cli("images-to-pdf " + ShellQuote(image) + " " + ShellQuote(tiff) + " -o " + ShellQuote(pdf));
  ASSERT_EQ(r.Exit, 0) << r.Err;
  // Only the TIFF is named on stderr, since only its later pages are dropped; the PDF holds two
  // pages, the BMP and the TIFF's first.
  EXPECT_NE(r.Err.find("three.tif"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("a.bmp"), std::string::npos) << r.Err;
  EXPECT_EQ(Cli("info " + ShellQuote(pdf)).Out.substr(0, 9), "pages: 2\n");
}

TEST_F(CliTest, AnInterruptedImagesToPdfLeavesNoTemporaries) {
  std::vector<std::string> args{"images-to-pdf"};
  // Thirty 900 x 900 BMPs of about 2.4 MB each make a run long enough to interrupt.
  for (int i = 0; i < 30; ++i) args.push_back(Write("img" + std::to_string(i) + ".bmp", Bmp(900, 900)));
  const fs::path out = FDir / "out", temp = FDir / "tmp";
  fs::create_directories(out);
  fs::create_directories(temp);
  args.insert(args.end(), {"-o", (out / "all.pdf").string()});
  // The signal goes out as soon as anything appears in out, the finished PDF or a temporary, with
  // TMPDIR pointed at temp.
  const int status = InterruptWhen(args, temp, [&] { return !fs::is_empty(out); }, SIGINT);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  // Both folders must be empty after SIGINT; on failure the first leftover name is printed.
  EXPECT_TRUE(fs::is_empty(out)) << Names(out).front();
  EXPECT_TRUE(fs::is_empty(temp)) << Names(temp).front();
}

}  // namespace
}  // namespace rastelle
