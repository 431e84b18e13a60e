// Content operators per second on a large generated vector page (A4 at 110 dpi): many
// small filled and stroked paths with colour, state and matrix changes. Measured once on
// a tracing-free null canvas path (interpretation only, every painting operator ended
// with "n") and once painting for real on the anti-aliased canvas. The painted page is
// then drawn by pdftoppm and mutool (when installed) at the same resolution; their CPU
// time is the whole run less the run of the same page without content (start-up, loading and
// PNG encoding), so the figures compare content work with content work.
//   interpreter_bench [paths]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFRenderer.h"

using namespace rastelle;

namespace {

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Content of Paths path groups; Ops receives the number of operators in it.
std::string MakeContent(int Paths, bool Paint, long& Ops) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 590), size(1, 40), unit(0, 1);
  std::string c;
  Ops = 0;
  char buf[256];
  for (int i = 0; i < Paths; ++i) {
    const double x = pos(rng), y = pos(rng) * 1.3, w = size(rng), h = size(rng);
    std::snprintf(buf, sizeof buf,
                  "q %.3f %.3f %.3f rg %.3f G 1 0 0 1 %.2f %.2f cm %.2f w 0 0 m %.2f %.2f l %.2f %.2f %.2f %.2f "
                  "%.2f %.2f c h %s 0 0 %.2f %.2f re %s Q\n",
                  unit(rng), unit(rng), unit(rng), unit(rng), x, y, 0.5 + unit(rng), w, h, w, 0.0, 0.0, h, 0.0, 0.0,
                  Paint ? "B" : "n", w / 2, h / 2, Paint ? "S" : "n");
    c += buf;
    Ops += 12;
  }
  return c;
}

std::string PagePDF(const std::string& Content) {
  const std::string body[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                              "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> off;
  for (int i = 0; i < 4; ++i) {
    off.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + body[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (auto o : off) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// CPU seconds (user and system) of a shell command and its children, best of three, so
// that a busy machine does not count against the peers; negative when it fails.
double ChildrenCpuSeconds() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double CommandSeconds(const std::string& Command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double t0 = ChildrenCpuSeconds();
    if (std::system((Command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    const double dt = ChildrenCpuSeconds() - t0;
    if (best < 0 || dt < best) best = dt;
  }
  return best;
}

void RunPeers(const std::string& Content, long Ops) {
  const std::string full = "/tmp/rastelle_interpreter_bench.pdf", empty = "/tmp/rastelle_interpreter_bench_empty.pdf";
  std::ofstream(full, std::ios::binary) << PagePDF(Content);
  std::ofstream(empty, std::ios::binary) << PagePDF("");
  const struct { const char* Name; const char* Command; } peers[] = {
      {"pdftoppm", "pdftoppm -r 110 -png %s /tmp/rastelle_interpreter_bench_out"},
      {"mutool draw", "mutool draw -q -r 110 -o /tmp/rastelle_interpreter_bench_out.png %s"},
  };
  for (const auto& peer : peers) {
    char withPage[512], withEmpty[512];
    std::snprintf(withPage, sizeof withPage, peer.Command, full.c_str());
    std::snprintf(withEmpty, sizeof withEmpty, peer.Command, empty.c_str());
    const double t = CommandSeconds(withPage), t0 = CommandSeconds(withEmpty);
    if (t < 0 || t0 < 0) {
      std::printf("%-28s not available\n", peer.Name);
      continue;
    }
    const double net = std::max(t - t0, 1e-6);
    std::printf("%-28s %8.3f s (%.3f s without content)  %12.0f operators/s\n", peer.Name, net, t0,
                static_cast<double>(Ops) / net);
  }
}

void Run(int Paths, bool Paint) {
  long ops = 0;
  const std::string content = MakeContent(Paths, Paint, ops);
  TPDFDocument doc;
  doc.LoadFromString(PagePDF(content), "");
  auto* page = doc.PageTree().GetPage(1);
  TPDFRenderer r(doc);
  r.FSettings.DPI = 110;
  r.FPageDict = page;
  const double t0 = CpuSeconds();
  r.Render();
  const double dt = CpuSeconds() - t0;
  std::printf("%-28s %8d paths %9ld operators %8.3f s  %12.0f operators/s\n",
              Paint ? "interpret and paint" : "interpret, paths ended (n)", Paths, ops, dt, static_cast<double>(ops) / dt);
  if (Paint) RunPeers(content, ops);
}

}  // namespace

int main(int argc, char** argv) {
  const int paths = argc > 1 ? std::atoi(argv[1]) : 20000;
  Run(paths, false);
  Run(paths, true);
  return 0;
}
