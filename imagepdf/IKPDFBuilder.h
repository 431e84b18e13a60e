#pragma once
// Collects the pages of a PDF in which every page shows raster images, and writes the
// whole file at the end. Object numbers follow registration: 1 catalog, 2 shared
// resources, 3 information, then per page its content stream, page dictionary and image
// streams (a soft mask just before its image), and last the pages dictionary, which
// SaveToStream registers. Image data moves to temporary files as soon as it is encoded;
// they are removed when the builder is destroyed.
#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "imagepdf/IKImage.h"
#include "imagepdf/IKPDFObject.h"
#include "imagepdf/IOParams.h"

namespace rastelle {

struct TIKPageSize {
  double Width;   // points
  double Height;
};

// The size an image of Width × Height pixels is placed at inside an area of AreaWidth ×
// AreaHeight points: scaled by the smaller ratio (the height ratio on a tie) and truncated,
// from the exact product, to whole points, at least 1 each.
TIKPageSize IKPlacedSize(int Width, int Height, double AreaWidth, double AreaHeight);

class TIKPDFBuilder {
 public:
  // TempFolder receives the image data files; empty means the system temporary folder.
  explicit TIKPDFBuilder(std::string TempFolder = {});
  ~TIKPDFBuilder();
  TIKPDFBuilder(const TIKPDFBuilder&) = delete;
  TIKPDFBuilder& operator=(const TIKPDFBuilder&) = delete;

  // Adds a page sized from Params (or from the image when the paper is unset) and places
  // Image at its top-left corner plus the margin, scaled to fit.
  // A 1-bit image asked for JPEG is stored with CCITT Group 3, and Params says so afterwards.
  void AddPageWithImage(const TIKImage& Image, TIOParams& Params);
  // A new page of Width × Height points with an empty content stream; it becomes current.
  void AddPage(double Width, double Height);
  // Draws Image on the current page with its top-left corner X, Y points from the page's
  // top-left corner, W × H points large, rotated by Rotation degrees about its centre.
  void AddImage(const TIKImage& Image, TIOParams& Params, double X, double Y, double W, double H,
                double Opacity = 1, double Rotation = 0);

  // Writes the complete file, once. Info entries come from Params; Now is the creation date
  // in local time.
  void SaveToStream(TIKPDFOutput& Out, const TIOParams& Params, const std::tm& Now);

  int PageCount() const noexcept { return static_cast<int>(FPages.size()); }
  int ObjectCount() const noexcept { return static_cast<int>(FObjects.size()); }
  const TIKPDFObject& Object(int Number) const { return *FObjects.at(static_cast<std::size_t>(Number - 1)); }
  TIKPageSize PageSize(int Index) const { return FPageSizes.at(static_cast<std::size_t>(Index)); }
  const TIKPDFStreamObject& Content(int Index) const { return *FContents.at(static_cast<std::size_t>(Index)); }

 private:
  template <class T>
  T& Register(std::unique_ptr<T> Object);
  TIKPDFStreamObject& AddImageStream(const TIKImage& Image, TIOParams& Params);
  TIKPDFStreamObject& AddSoftMask(const TIKImage& Image);
  std::string UseOpacity(double Opacity);

  std::string FTempFolder;
  std::vector<std::unique_ptr<TIKPDFObject>> FObjects;
  std::vector<TIKPDFDictionaryObject*> FPages;
  std::vector<TIKPDFStreamObject*> FContents;
  std::vector<TIKPDFStreamObject*> FImages;
  std::vector<TIKPageSize> FPageSizes;
  TIKPDFDictionaryObject* FCatalog = nullptr;
  TIKPDFDictionaryObject* FResources = nullptr;
  TIKPDFDictionaryObject* FInfo = nullptr;
  int FCurrentPage = -1;
  std::array<bool, 256> FFillOpacities{};  // which GSFn states the resources hold
  bool FSaved = false;
};

}  // namespace rastelle
