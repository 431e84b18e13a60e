// Sweeps the JBIG2 images of the shared corpus: each image's coded stream (and its
// JBIG2Globals) taken with qpdf, decoded by us and compared pixel for pixel with what
// poppler's pdfimages makes of it. Skips when the corpus or the tools are absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "BilevelTestUtil.h"
#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/core/PDFError.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns all of its standard output; if popen fails the result is empty,
// which callers treat as no data.
std::string Run(const std::string& Command) {
  std::string Out;
  if (FILE* P = popen(Command.c_str(), "r")) {
    char Buf[4096];
    std::size_t N;
    while ((N = fread(Buf, 1, sizeof Buf, P)) > 0) Out.append(Buf, N);
    pclose(P);
  }
  return Out;
}

// command -v prints one path for each command the shell finds; the second probe needs pdfimages
// itself.
bool HaveTools() { return !Run("command -v qpdf pdfimages 2>/dev/null").empty() && Run("command -v pdfimages").size() > 0; }

std::vector<std::uint8_t> StreamBytes(const std::string& File, int Object) {
  // Streams that carry only JBIG2Decode cannot be filtered by qpdf: their raw bytes are it.
  const std::string Base = "qpdf --show-object=" + std::to_string(Object);
  // Filtered data is tried first; when qpdf cannot decode the filter chain the output is empty and
  // the raw bytes are taken instead.
  std::string S = Run(Base + " --filtered-stream-data --decode-level=generalized '" + File + "' 2>/dev/null");
  if (S.empty()) S = Run(Base + " --raw-stream-data '" + File + "' 2>/dev/null");
  return {S.begin(), S.end()};
}

// Object is the image's object number; Dictionary is qpdf's text of that object, which the regex
// lookups below search.
struct TImageRef {
  int Object;
  std::string Dictionary;
};

// The image XObjects pdfimages lists for page 1, in its output order.
std::vector<TImageRef> PageImages(const std::string& File) {
  std::vector<TImageRef> Images;
  const std::string List = Run("pdfimages -f 1 -l 1 -list '" + File + "' 2>/dev/null");
  // Matches only rows for page 1: group 1 is the encoding column and group 2 the object number,
  // with generation 0 required.
  const std::regex Line(R"(^\s*1\s+\d+\s+\w+\s+\d+\s+\d+\s+\S+\s+\d+\s+\d+\s+(\w+)\s+\w+\s+(\d+)\s+0)");
  std::size_t Start = 0;
  while (Start < List.size()) {
    const std::size_t End = List.find('\n', Start);
    const std::string L = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    std::smatch M;
    if (std::regex_search(L, M, Line) && M[1] == "jbig2") {
      const int Obj = std::stoi(M[2]);
      Images.push_back({Obj, Run("qpdf --show-object=" + std::to_string(Obj) + " '" + File + "' 2>/dev/null")});
    }
    // The last line may have no newline; it is handled before the loop stops.
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Images;
}

int DictInt(const std::string& Dict, const std::string& Key) {
  std::smatch M;
  // Takes the first "/Key digits", e.g. "/Width 399" gives 399; a missing key gives 0.
  return std::regex_search(Dict, M, std::regex("/" + Key + R"(\s+(\d+))")) ? std::stoi(M[1]) : 0;
}

void CheckFile(const fs::path& File, int& Compared) {
  SCOPED_TRACE(File.filename().string());
  const auto Images = PageImages(File.string());
  if (Images.empty()) return;
  // The process id in the name keeps concurrent runs from sharing a directory.
  const fs::path Tmp = fs::temp_directory_path() / ("rastelle_jbig2_" + std::to_string(::getpid()));
  fs::create_directories(Tmp);
  Run("pdfimages -f 1 -l 1 '" + File.string() + "' '" + (Tmp / "img").string() + "' 2>/dev/null");
  int Index = 0;
  for (const auto& Image : Images) {
    char Name[32];
    // pdfimages numbers its files in list order; Index grows even for skipped images, so the names
    // stay in step with Images.
    std::snprintf(Name, sizeof Name, "img-%03d.pbm", Index++);
    const auto Expected = testutil::ReadPBM((Tmp / Name).string());
    if (!Expected) continue;  // pdfimages wrote another format
    std::smatch M;
    std::vector<std::uint8_t> Globals;
    if (std::regex_search(Image.Dictionary, M, std::regex(R"(/JBIG2Globals\s+(\d+)\s+0\s+R)")))
      Globals = StreamBytes(File.string(), std::stoi(M[1]));
    const auto Data = StreamBytes(File.string(), Image.Object);
    TJBIG2Params P;
    P.Globals = Globals;
    P.Width = DictInt(Image.Dictionary, "Width");
    P.Height = DictInt(Image.Dictionary, "Height");
    // Images whose Decode array starts with 1 or that are image masks are compared inverted, but
    // only when exactly one of the two holds.
    const bool Inverted = std::regex_search(Image.Dictionary, std::regex(R"(/Decode\s*\[\s*1)"));
    const bool Mask = std::regex_search(Image.Dictionary, std::regex(R"(/ImageMask\s+true)"));
    try {
      const TBilevelImage Got = DecodeJBIG2(Data, P);
      EXPECT_EQ(testutil::CountDifferences(Got, *Expected, Inverted != Mask), 0) << "object " << Image.Object;
      ++Compared;
    } catch (const EPDFError& E) {
      ADD_FAILURE() << "object " << Image.Object << ": " << E.what();
    }
  }
  fs::remove_all(Tmp);
}

// Only, when set, limits the sweep to one file name; files whose names begin with "bomb" are
// always left out.
void Sweep(const fs::path& Dir, const std::string& Only = "") {
  if (!fs::is_directory(Dir) || !HaveTools()) GTEST_SKIP() << "corpus or qpdf/pdfimages not available";
  int Compared = 0;
  for (const auto& Entry : fs::directory_iterator(Dir)) {
    const std::string Name = Entry.path().filename().string();
    if (Entry.path().extension() != ".pdf" || Name.rfind("bomb", 0) == 0) continue;
    if (!Only.empty() && Name != Only) continue;
    CheckFile(Entry.path(), Compared);
  }
  // At least one image must have been compared, so an empty sweep fails instead of passing
  // silently.
  EXPECT_GT(Compared, 0);
}

TEST(JBIG2Corpus, EveryImageMatchesPoppler) { Sweep(fs::path(RASTELLE_CORPUS_DIR) / "jbig2"); }

TEST(JBIG2Corpus, GeneratedImagesMatchPoppler) { Sweep(fs::path(RASTELLE_CORPUS_DIR) / "pdf", "img-jbig2.pdf"); }

}  // namespace
}  // namespace rastelle
