// Times the images-to-PDF writer against img2pdf on two sets it makes itself: photos
// (JPEG, 2000 x 1500) and scanned text pages (1-bit Group 4 TIFF, A4 at 300 dpi).
//   build/bench/imagepdf_bench [COUNT=50] [WORKDIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imagepdf/IKCCITTEncoder.h"
#include "imagepdf/IKJPEGEncoder.h"
#include "imagepdf/ImagesToPdf.h"
#include "tests/imagepdf/FaxTiff.h"

namespace fs = std::filesystem;
using namespace rastelle;

namespace {

// Writes Data as raw bytes, replacing any existing file.
void Save(const fs::path& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary).write(Data.data(), static_cast<std::streamsize>(Data.size()));
}

// Smooth colour fields with some grain and a few hard shapes, roughly like a photo.
std::string MakePhoto(int Seed) {
  // Seeded by the file index, so each photo differs, yet a rerun makes the same pixels.
  std::mt19937 rng(Seed);
  TIKImage image;
  IKAllocateImage(image, 2000, 1500, ikRGB24);
  // rng() % 100 gives 0..99, so fx lies in 0.002..0.00299 and fy in 0.003..0.00399, a different
  // wave for each seed.
  const double fx = 0.002 + (rng() % 100) * 1e-5, fy = 0.003 + (rng() % 100) * 1e-5;
  for (int y = 0; y < image.Height; ++y) {
    std::uint8_t* row = image.Row(y);
    for (int x = 0; x < image.Width; ++x) {
      // rng() % 17 gives 0..16, so grain is -8..8; the clamps keep each sum in 0..255.
      const int grain = static_cast<int>(rng() % 17) - 8;
      // A disc of radius 250 centred at (1400, 500) whose third byte is a flat 230, the hard-edged
      // shape.
      const bool disc = (x - 1400) * (x - 1400) + (y - 500) * (y - 500) < 250 * 250;
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(int(128 + 100 * std::sin(x * fx + Seed)) + grain, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(int(128 + 90 * std::cos(y * fy)) + grain, 0, 255));
      row[3 * x + 2] = disc ? 230 : static_cast<std::uint8_t>(std::clamp((x + y) / 14 + grain, 0, 255));
    }
  }
  TIOParams p;
  p.JPEG_Quality = 90;
  return JPEGEncode(image, p);
}

// Lines of word-like black blocks on white, as a scanned page of text.
std::string MakeScan(int Seed) {
  std::mt19937 rng(Seed);
  // A4 at 300 dpi is 2480 × 3508 pixels. At one bit per pixel, the stride is (2480 + 7) / 8 = 310
  // bytes, and all rows start at zero.
  const int w = 2480, h = 3508, stride = (w + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * h, 0);
  // Text lines start every 60 rows inside 300-row top and bottom margins and are 32 rows high.
  // Words are 30..189 pixels wide, with 25-pixel gaps and 250-pixel side margins.
  for (int line = 300; line < h - 300; line += 60) {
    for (int x = 250; x < w - 250;) {
      const int word = 30 + static_cast<int>(rng() % 160);
      // The modulo-9 test with a random 0..4 jitter sets roughly two thirds of each word's pixels,
      // giving ragged rather than solid blocks. Pixel i is bit 0x80 >> (i % 8) of byte i / 8, most
      // significant bit first.
      for (int y = line; y < line + 32; ++y)
        for (int i = x; i < std::min(x + word, w - 250); ++i)
          if ((i * 7 + y * 3 + static_cast<int>(rng() % 5)) % 9 < 6) rows[static_cast<std::size_t>(y) * stride + i / 8] |= 0x80 >> (i % 8);
      x += word + 25;
    }
  }
  return testing::MakeFaxTiff(CCITTG4Encode(rows, w, h), w, h, true);
}

// Wall-clock seconds, not CPU time, since Start.
double Seconds(const std::chrono::steady_clock::time_point& Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Compare(const char* Set, const std::vector<std::string>& Files, const fs::path& Out,
             TIOPDFCompression Code, const char* CodeName) {
  TImagesToPdfJob job;
  job.Files = Files;
  // The output is named Set-rastelle-CodeName.pdf inside Out, so each compression row keeps its
  // own file for the size column.
  job.Target = (Out / (std::string(Set) + "-rastelle-" + CodeName + ".pdf")).string();
  job.PaperIndex = 0;
  job.Compression = Code;
  auto start = std::chrono::steady_clock::now();
  WriteImagesToPdf(job);
  const double ours = Seconds(start);
  // Sizes are in decimal megabytes (1e6 bytes).
  std::printf("%-7s rastelle %-5s %7.2f s %9.1f MB\n", Set, CodeName, ours, fs::file_size(job.Target) / 1e6);
}

void CompareImg2pdf(const char* Set, const std::vector<std::string>& Files, const fs::path& Out) {
  // Asks the shell whether img2pdf is on the path; a nonzero status skips the row instead of
  // ending the run.
  if (std::system("command -v img2pdf >/dev/null 2>&1") != 0) {
    std::printf("%-7s img2pdf not installed\n", Set);
    return;
  }
  const std::string target = (Out / (std::string(Set) + "-img2pdf.pdf")).string();
  // Each path is wrapped in single quotes so that spaces in the work directory survive the shell.
  std::string command = "img2pdf -o '" + target + "'";
  for (const auto& f : Files) command += " '" + f + "'";
  // This timing includes starting the img2pdf process, which the in-process rows do not pay.
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::printf("%-7s img2pdf failed\n", Set);
    return;
  }
  std::printf("%-7s img2pdf        %7.2f s %9.1f MB\n", Set, Seconds(start), fs::file_size(target) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  // A count of 0, or an argument that is not a number, leaves both input lists empty.
  const int count = argc > 1 ? std::atoi(argv[1]) : 50;
  // The default work directory is rastelle-imagepdf-bench under the system temp directory; inputs
  // go in its in subdirectory.
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "rastelle-imagepdf-bench";
  fs::create_directories(dir / "in");
  std::vector<std::string> photos, scans;
  for (int i = 0; i < count; ++i) {
    const fs::path photo = dir / "in" / ("photo" + std::to_string(i) + ".jpg");
    const fs::path scan = dir / "in" / ("scan" + std::to_string(i) + ".tif");
    // Inputs already on disk are reused, so later runs skip generation. A changed generator only
    // takes effect after those files are deleted.
    if (!fs::exists(photo)) Save(photo, MakePhoto(i));
    if (!fs::exists(scan)) Save(scan, MakeScan(i));
    photos.push_back(photo.string());
    scans.push_back(scan.string());
  }
  std::uintmax_t photoBytes = 0, scanBytes = 0;
  for (const auto& f : photos) photoBytes += fs::file_size(f);
  for (const auto& f : scans) scanBytes += fs::file_size(f);
  std::printf("%d photos (2000x1500 JPEG, %.1f MB), %d scans (2480x3508 G4 TIFF, %.1f MB)\n", count,
              photoBytes / 1e6, count, scanBytes / 1e6);
  // Photos are written as JPEG and with LZW; scans as G4, LZW and RLE. Each set ends with its
  // img2pdf row.
  Compare("photos", photos, dir, ioPDF_JPEG, "jpeg");
  Compare("photos", photos, dir, ioPDF_LZW, "lzw");
  CompareImg2pdf("photos", photos, dir);
  Compare("scans", scans, dir, ioPDF_G4FAX, "g4");
  Compare("scans", scans, dir, ioPDF_LZW, "lzw");
  Compare("scans", scans, dir, ioPDF_RLE, "rle");
  CompareImg2pdf("scans", scans, dir);
  return 0;
}
