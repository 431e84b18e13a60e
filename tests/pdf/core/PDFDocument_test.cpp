#include "pdf/core/PDFDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFSharedStreams.h"
#include "platform/Files.h"
#include "tests/support/MiniPDF.h"

namespace rastelle {
namespace {

using testing::MiniPDF;
using testing::PagesPDF;

// Moves the recorded offset of object Num in the (single, classic) xref table by Delta.
std::string ShiftOffset(std::string Pdf, int Num, int Delta) {
  const std::size_t table = Pdf.rfind("\nxref\n") + 1;
  std::size_t line = Pdf.find('\n', Pdf.find('\n', table) + 1) + 1 + 20 * static_cast<std::size_t>(Num);
  const long offset = std::stol(Pdf.substr(line, 10)) + Delta;
  char text[11];
  std::snprintf(text, sizeof text, "%010ld", offset);
  Pdf.replace(line, 10, text);
  return Pdf;
}

std::string StreamPDF(const std::string& StreamObject, const std::string& Extra = "") {
  return MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>", StreamObject,
                  Extra.empty() ? "null" : Extra});
}

std::string DataOf(TPDFDocument& Doc, int Num) {
  auto* s = PDFAs<TPDFStream>(Doc.GetIndirectObject(Num));
  return s ? s->Stream() : "<no stream>";
}

TEST(PDFDocument, HeaderForms) {
  struct Case { std::string Prefix; std::string Version; TFPLLoadResult Result; };
  const Case cases[] = {
      {"", "1.4", lrOkay},
      {std::string(300, ' '), "1.4", lrOkay},                 // junk within the first 1024 bytes
      {std::string(2000, 'x'), "1.4", lrOkay},                // second attempt from the header
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(c.Prefix + PagesPDF(1), ""), c.Result) << c.Prefix.size();
    EXPECT_EQ(doc.Version(), c.Version);
  }
  std::string ps = PagesPDF(1);
  ps.replace(0, 8, "%!PS-Adobe-3.0 PDF-1.3");
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromString(ps, ""), lrOkay);
  EXPECT_EQ(doc.Version(), "1.3");
  for (const char* bad : {"", "%PDF-", "%PDF-x.y\n", "hello world"}) {
    TPDFDocument d;
    EXPECT_EQ(d.LoadFromString(bad, ""), lrError) << bad;
  }
  // Without any header the objects still make a document, of no known version.
  TPDFDocument headless;
  EXPECT_EQ(headless.LoadFromString(PagesPDF(1).substr(9), ""), lrOkay);
  EXPECT_EQ(headless.Version(), "");
  EXPECT_EQ(headless.PageCount(), 1);
}

TEST(PDFDocument, ObjectOffsetsSlightlyOff) {
  struct Case { int Delta; bool Found; };
  // Three too far and two too short are found; ten bytes into the body is not.
  for (Case c : {Case{3, true}, Case{-2, true}, Case{1, true}, Case{10, false}}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(ShiftOffset(PagesPDF(1), 3, c.Delta), ""), lrOkay) << c.Delta;
    EXPECT_EQ(PDFAs<TPDFDictionary>(doc.GetIndirectObject(3)) != nullptr, c.Found) << c.Delta;
    EXPECT_EQ(doc.FindObj(3)->DecodeError(), !c.Found);
  }
}

TEST(PDFDocument, StreamExtent) {
  const std::string data = "0 0 m 10 10 l S";
  const auto len = std::to_string(data.size());
  struct Case { std::string Object; std::string Expect; };
  const Case cases[] = {
      {"<< /Length " + len + " >>\nstream\n" + data + "\nendstream", data},
      {"<< /Length " + len + " >>\nstream\r\n" + data + "\r\nendstream", data},
      {"<< /Length " + std::to_string(data.size() + 10) + " >>\nstream\n" + data + "\r\nendstream", data},
      {"<< /Length 3 >>\nstream\n" + data + "\nendstream", data},  // too short: cut at endstream
      {"<< /Length 5 0 R >>\nstream\n" + data + "\nendstream", data},
      {"<< /Foo 1 >>\nstream\n" + data + "\nendstream", "<no stream>"},  // no Length
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(StreamPDF(c.Object, len), ""), lrOkay);
    EXPECT_EQ(DataOf(doc, 4), c.Expect) << c.Object;
    if (auto* s = PDFAs<TPDFStream>(doc.GetIndirectObject(4))) {
      EXPECT_EQ(s->Dictionary()->IntValue("Length"), static_cast<int>(c.Expect.size()));
    }
  }
}

TEST(PDFDocument, ClassicTableVariants) {
  // 19-byte entries (LF only), and a first subsection numbered from 1 with the free head.
  std::string lf = PagesPDF(2);
  const std::size_t table = lf.rfind("\nxref\n") + 1;
  std::string head = lf.substr(0, table), rest = lf.substr(table);
  std::size_t p;
  while ((p = rest.find(" \n")) != std::string::npos && p < rest.find("trailer")) rest.replace(p, 2, "\n");
  TPDFDocument a;
  ASSERT_EQ(a.LoadFromString(head + rest, ""), lrOkay);
  EXPECT_FALSE(a.Repaired());
  EXPECT_EQ(a.PageCount(), 2);

  std::string from1 = PagesPDF(2);
  from1.replace(from1.rfind("\nxref\n0 ") + 1, 7, "xref\n1 ");
  TPDFDocument b;
  ASSERT_EQ(b.LoadFromString(from1, ""), lrOkay);
  EXPECT_FALSE(b.Repaired());
  EXPECT_TRUE(PDFAs<TPDFDictionary>(b.GetIndirectObject(1)));
}

TEST(PDFDocument, StartXRefSlightlyOffAndBlankedTables) {
  std::string off = PagesPDF(1);
  const std::size_t sx = off.rfind("startxref\n") + 10;
  const long pos = std::stol(off.substr(sx));
  off.replace(sx, off.find('\n', sx) - sx, std::to_string(pos - 5));
  TPDFDocument a;
  ASSERT_EQ(a.LoadFromString(off, ""), lrOkay);
  EXPECT_FALSE(a.Repaired());
  EXPECT_TRUE(a.Warnings().Empty());

  std::string blank = PagesPDF(2);
  const std::size_t t0 = blank.rfind("\nxref\n") + 1, t1 = blank.find("trailer", t0);
  for (std::size_t i = t0; i < t1; ++i)
    if (blank[i] != '\n') blank[i] = ' ';
  TPDFDocument b;
  ASSERT_EQ(b.LoadFromString(blank, ""), lrOkay);
  EXPECT_TRUE(b.Repaired());
  EXPECT_TRUE(b.Warnings().Contains("repaired")) << ::testing::PrintToString(b.Warnings().Messages());
  EXPECT_EQ(b.PageCount(), 2);

  std::string noTrailer = blank;
  noTrailer.replace(noTrailer.find("trailer"), 7, "       ");
  TPDFDocument c;
  EXPECT_EQ(c.LoadFromString(noTrailer, ""), lrError);
}

TEST(PDFDocument, UnreadableObjectReadsAsNullWithOneWarning) {
  std::string pdf = MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>", "<< /A 1 >>"});
  pdf.replace(pdf.find("3 0 obj"), 7, "3 0 bad");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(pdf, ""), lrOkay);
  EXPECT_TRUE(doc.Warnings().Empty());
  EXPECT_FALSE(PDFAs<TPDFDictionary>(doc.GetIndirectObject(3)));
  EXPECT_FALSE(PDFAs<TPDFDictionary>(doc.GetIndirectObject(3)));
  EXPECT_EQ(doc.Warnings().Messages(), std::vector<std::string>{"object 3 could not be read and was skipped"});
}

// A document whose only cross-reference section is a stream written with CR line ends
// (entries of /W [1 2 0] over /Index [0 5]), with Pad bytes of white space between the
// recorded offset and the stream object, as linearizing writers leave them.
std::string XRefStreamPDF(std::size_t Pad) {
  const std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>"};
  std::string pdf = "%PDF-1.5\r%\xE2\xE3\xCF\xD3\r";
  std::string entries("\x00\x00\x00", 3);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    entries += {'\x01', static_cast<char>(pdf.size() >> 8), static_cast<char>(pdf.size() & 0xFF)};
    pdf += std::to_string(i + 1) + " 0 obj\r" + bodies[i] + "\rendobj\r";
  }
  const std::size_t startxref = pdf.size();
  pdf += std::string(Pad, ' ') + "\r\n";
  entries += {'\x01', static_cast<char>(pdf.size() >> 8), static_cast<char>(pdf.size() & 0xFF)};
  pdf += "4 0 obj\r<</Type/XRef/Size 5/W[1 2 0]/Index[0 5]/Root 1 0 R/Length 15>>stream\r\n" + entries +
         "\rendstream\rendobj\rstartxref\r" + std::to_string(startxref) + "\r%%EOF\r";
  return pdf;
}

TEST(PDFDocument, XRefStreamBehindPaddingWithCRLineEnds) {
  for (std::size_t pad : {0, 30, 200}) {
    SCOPED_TRACE(pad);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(XRefStreamPDF(pad), ""), lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_DOUBLE_EQ(doc.PageTree().PageWidth(), 300);
  }
}

TEST(PDFDocument, IncrementalUpdateAndPrevLoops) {
  std::string base = PagesPDF(1, "[0 0 100 100]");
  const std::string prev = base.substr(base.rfind("startxref\n") + 10, base.rfind("\n%%EOF") - base.rfind("startxref\n") - 10);
  // The update redefines page 3 and frees object 2 in vain: a free entry does not hide it.
  std::string update = "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n";
  const std::size_t objAt = base.size();
  const std::size_t xrefAt = objAt + update.size();
  char entry[21];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objAt);
  update += "xref\n2 2\n0000000000 00001 f \n" + std::string(entry) + "trailer\n<< /Size 4 /Root 1 0 R /Prev " + prev +
            " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(base + update, ""), lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_DOUBLE_EQ(doc.PageTree().PageWidth(), 200);
  EXPECT_TRUE(PDFAs<TPDFDictionary>(doc.GetIndirectObject(2)));

  // A Prev chain that loops back ends and falls back to the repair scan.
  std::string loop = base + update;
  loop.replace(loop.rfind("/Prev " + prev), 6 + prev.size(), "/Prev " + std::to_string(xrefAt));
  TPDFDocument d;
  EXPECT_EQ(d.LoadFromString(loop, ""), lrOkay);
}

TEST(PDFDocument, LongAndAbsurdPrevChains) {
  // Thousands of sections, each naming the one before: read without recursion, the
  // newest entry of object 3 winning.
  std::string pdf = PagesPDF(1, "[0 0 100 100]");
  std::string prev = pdf.substr(pdf.rfind("startxref\n") + 10, pdf.rfind("\n%%EOF") - pdf.rfind("startxref\n") - 10);
  constexpr int kSections = 3000;
  for (int i = 1; i <= kSections; ++i) {
    const std::size_t objAt = pdf.size();
    pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + i) + " 100] >>\nendobj\n";
    const std::size_t xrefAt = pdf.size();
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objAt);
    pdf += "xref\n3 1\n" + std::string(entry) + "trailer\n<< /Size 4 /Root 1 0 R /Prev " + prev +
           " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    prev = std::to_string(xrefAt);
  }
  TPDFDocument chain;
  ASSERT_EQ(chain.LoadFromString(pdf, ""), lrOkay);
  EXPECT_FALSE(chain.Repaired());
  EXPECT_DOUBLE_EQ(chain.PageTree().PageWidth(), 100 + kSections);

  // Prev values no file can reach, nor any 64-bit integer hold, are a broken chain.
  for (const char* absurd : {"99999999999999999999", "-99999999999999999999", "1e300", "-9223372036854775808"}) {
    std::string bad = PagesPDF(1);
    bad.replace(bad.find("/Root 1 0 R"), 11, std::string("/Root 1 0 R /Prev ") + absurd);
    TPDFDocument d;
    EXPECT_EQ(d.LoadFromString(bad, ""), lrOkay) << absurd;
    EXPECT_EQ(d.PageCount(), 1) << absurd;
  }
}

TEST(PDFPageTree, CountsWalksAndMeasures) {
  // Root with two nodes of two pages each; the second node's pages inherit its MediaBox.
  const std::string tree = MiniPDF({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 500 500] >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [10 20 310 420] >>",
      "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 595 842] /Rotate 90 >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "<< /Type /Page /Parent 4 0 R /Tag 3 >>",
      "<< /Type /Page /Parent 4 0 R /MediaBox [310 420 10 20] >>",
  });
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(tree, ""), lrOkay);
  TPDFPageTree& t = doc.PageTree();
  EXPECT_EQ(t.PageCount(), 4);
  EXPECT_EQ(t.GetPage(3)->IntValue("Tag"), 3);
  struct Case { int Page; double W, H; int Rotation; };
  for (Case c : {Case{1, 595, 842, 90}, Case{2, 500, 500, 0}, Case{3, 300, 400, 0}, Case{4, 300, 400, 0}}) {
    t.SetPage(c.Page);
    EXPECT_EQ(t.Page(), c.Page);
    EXPECT_DOUBLE_EQ(t.PageWidth(), c.W) << c.Page;
    EXPECT_DOUBLE_EQ(t.PageHeight(), c.H) << c.Page;
    EXPECT_EQ(doc.PageRotation(), c.Rotation) << c.Page;
  }
  for (int bad : {0, 5, -1}) {
    t.SetPage(bad);
    EXPECT_EQ(t.Page(), 4) << bad;
  }
}

TEST(PDFPageTree, BrokenTrees) {
  // Count is not believed: the pages the Kids hold are the pages there are.
  for (const char* count : {"3", "0", "2147483647", "-5", "1e300"}) {
    TPDFDocument a;
    ASSERT_EQ(a.LoadFromString(MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                        std::string("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count ") + count + " >>",
                                        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"}),
                               ""),
              lrOkay);
    EXPECT_EQ(a.PageCount(), 2) << count;
    EXPECT_TRUE(a.PageTree().GetPage(2)) << count;
    EXPECT_FALSE(a.PageTree().GetPage(3)) << count;
  }

  // A Kids entry naming a missing object becomes a blank Letter page.
  TPDFDocument b;
  ASSERT_EQ(b.LoadFromString(MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 99 0 R 4 0 R] /Count 3 /MediaBox [0 0 300 200] >>",
                                      "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R /Tag 3 >>"}),
                             ""),
            lrOkay);
  b.PageTree().SetPage(2);
  EXPECT_EQ(b.PageTree().Page(), 2);
  EXPECT_DOUBLE_EQ(b.PageTree().PageWidth(), 612);
  EXPECT_EQ(b.PageTree().GetPage(3)->IntValue("Tag"), 3);

  // A node that contains itself, and a Parent loop, end.
  TPDFDocument c;
  ASSERT_EQ(c.LoadFromString(MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 5 >>",
                                      "<< /Type /Pages /Kids [2 0 R] /Count 4 /Parent 3 0 R >>"}),
                             ""),
            lrOkay);
  EXPECT_FALSE(c.PageTree().GetPage(5));
  EXPECT_EQ(c.PageRotation(), 0);

  // Forty levels whose nodes each list the next node twice claim 2^40 pages; each node is
  // walked once, so the one page at the bottom is found twice.
  std::vector<std::string> dag{"<< /Type /Catalog /Pages 2 0 R >>"};
  constexpr int kLevels = 40;
  for (int n = 2; n < 2 + kLevels; ++n)
    dag.push_back("<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R " + std::to_string(n + 1) +
                  " 0 R] /Count 1099511627776 >>");
  dag.push_back("<< /Type /Page /MediaBox [0 0 100 100] >>");
  TPDFDocument e;
  ASSERT_EQ(e.LoadFromString(MiniPDF(dag), ""), lrOkay);
  EXPECT_EQ(e.PageCount(), 2);
  EXPECT_EQ(e.PageTree().GetPage(2), e.PageTree().GetPage(1));

  // Kids written as one reference, naming a page whose Type is damaged, still give the page.
  TPDFDocument f;
  ASSERT_EQ(f.LoadFromString(MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R /Count 1 >>",
                                      "<< /T#ECpe /Page /Parent 2 0 R /Tag 7 >>"}),
                             ""),
            lrOkay);
  ASSERT_EQ(f.PageCount(), 1);
  EXPECT_EQ(f.PageTree().GetPage(1)->IntValue("Tag"), 7);

  // No page tree at all.
  TPDFDocument d;
  EXPECT_EQ(d.LoadFromString(MiniPDF({"<< /Type /Catalog >>"}), ""), lrError);
}

TEST(PDFSharedStreams, KeepsWhatIsAskedForTwice) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(StreamPDF("<< /Length 3 >>\nstream\nabc\nendstream"), ""), lrOkay);
  auto* stream = PDFAs<TPDFStream>(doc.GetIndirectObject(4));
  ASSERT_TRUE(stream);
  const auto first = doc.SharedStreams().Decoded(*stream);
  const auto second = doc.SharedStreams().Decoded(*stream);
  const auto third = doc.SharedStreams().Decoded(*stream);
  EXPECT_EQ(*first, "abc");
  EXPECT_NE(first, second);  // a stream used once is not kept
  EXPECT_EQ(second, third);  // one used again is, and decoded no more
}

// --- the shared corpus -----------------------------------------------------------

struct TManifestRow {
  std::string Path;
  int Pages = 0;
  std::string User, Owner, Load;
};

std::vector<TManifestRow> Manifest() {
  std::vector<TManifestRow> rows;
  std::ifstream in(RASTELLE_CORPUS_DIR "/manifest.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
    f.resize(6);
    rows.push_back({f[0], f[1].empty() ? 0 : std::stoi(f[1]), f[2], f[3], f[4]});
  }
  return rows;
}

// Where the engine answers otherwise than the manifest, and why.
struct TKnownDifference { const char* Path; TFPLLoadResult Result; };
constexpr TKnownDifference kKnownDifferences[] = {
    // The catalog names a Pages object that the file does not hold, and no other page-tree
    // node exists: there is no page tree to open.
    {"public/017-unreadable-meta-data/unreadablemetadata.pdf", lrError},
    // Streams in the clear through the Identity crypt filter, strings under the standard
    // one: the file opens with either password.
    {"pdf/sec-v4-stmf-identity.pdf", lrOkay},
};

// Pages are counted in the tree, not taken from Count (which a file can set to billions).
struct TKnownCount { const char* Path; int Pages; };
constexpr TKnownCount kKnownCounts[] = {
    {"pdf/doc-count-exceeds.pdf", 2},  // Count 3 over two kids
};

TEST(PDFDocumentCorpus, LoadsAndCountsAsTheManifestSays) {
  const auto rows = Manifest();
  if (rows.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Path);
    const auto source = ReadWholeFile(std::string(RASTELLE_CORPUS_DIR) + "/" + row.Path);
    ASSERT_TRUE(source);
    TFPLLoadResult expect = row.Load == "ok" ? lrOkay : row.Load == "fail-404" ? lrWrongPassword : lrError;
    for (const auto& k : kKnownDifferences)
      if (row.Path == k.Path) expect = k.Result;
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(*source, row.User), expect);
    if (expect != lrOkay) continue;
    int pages = row.Pages;
    for (const auto& k : kKnownCounts)
      if (row.Path == k.Path) pages = k.Pages;
    EXPECT_EQ(doc.PageCount(), pages);
    for (int p = 1; p <= std::min(doc.PageCount(), 5); ++p) doc.PageTree().SetPage(p);
    if (!row.Owner.empty()) {
      TPDFDocument owner;
      EXPECT_EQ(owner.LoadFromString(*source, row.Owner), lrOkay);
      TPDFDocument wrong;
      EXPECT_EQ(wrong.LoadFromString(*source, "wrong"), lrWrongPassword);
      if (!row.User.empty()) {
        TPDFDocument empty;
        EXPECT_EQ(empty.LoadFromString(*source, ""), lrWrongPassword);
      }
    }
  }
}

TEST(PDFDocumentCorpus, DamagedFilesAsDocumented) {
  struct Case { const char* File; bool Repaired; };
  const Case cases[] = {{"pdf/doc-xref-blanked.pdf", true}, {"pdf/doc-junk-300.pdf", true},
                        {"pdf/doc-junk-2000.pdf", false}, {"pdf/doc-startxref-off.pdf", false},
                        {"pdf/doc-xref-19byte.pdf", false}, {"pdf/doc-xref-start1.pdf", false},
                        {"pdf/doc-xref-stream.pdf", false}, {"pdf/doc-classic.pdf", false}};
  for (const Case& c : cases) {
    const auto source = ReadWholeFile(std::string(RASTELLE_CORPUS_DIR) + "/" + c.File);
    if (!source) GTEST_SKIP() << "no corpus";
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(*source, ""), lrOkay) << c.File;
    EXPECT_EQ(doc.Repaired(), c.Repaired) << c.File;
  }
}

}  // namespace
}  // namespace rastelle
