#pragma once
// The thumbnail list of the images-to-PDF page: one column of 205 × 60 thumbnails on grey,
// each entry with the full name of its image file; several entries selectable, selected ones
// marked in orange; the selected entries are reordered by dragging them inside the list,
// with a 2-pixel orange line marking where they will land.
//
// Thumbnails are kept packed (PNG) with their entries; only the 200 most recently painted are
// kept unpacked, so a long list costs little memory.
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCache>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QDrag;
class QMimeData;

namespace rastelle::app {

// The thumbnail of an image file fitted into Box (small images are enlarged), or a null
// image when the file cannot be read as an image.
QImage MakeThumbnail(const QString& FileName, QSize Box);

class TThumbnailList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kThumbWidth = 205;
  static constexpr int kThumbHeight = 60;
  static constexpr int kMargin = 8;    // above the first and below the last thumbnail
  static constexpr int kSpacing = 10;  // between two thumbnails
  static constexpr int kCacheSize = 200;

  explicit TThumbnailList(QWidget* Parent = nullptr);

  int ImageCount() const { return static_cast<int>(FEntries.size()); }
  QString ImageFileName(int Index) const { return FEntries.at(static_cast<std::size_t>(Index)).FileName; }
  QStringList FileNames() const;
  // Appends an entry, loads its thumbnail from the file and keeps the file's full name.
  void AppendImage(const QString& FileName);
  void Clear();

  bool IsSelected(int Index) const { return FEntries.at(static_cast<std::size_t>(Index)).Selected; }
  void SetSelected(int Index, bool Selected);
  void SelectOnly(int Index);
  QList<int> SelectedIndexes() const;
  void DeleteSelected();
  // Moves the selected entries, in their order, to stand before the entry that was at
  // InsertPos (ImageCount() = after the last one).
  void MoveSelectedImages(int InsertPos);

  // Thumbnail Index in content coordinates (before scrolling).
  QRect ThumbRect(int Index) const;
  // The gap under a viewport point: the index the dragged entries would be inserted at.
  int InsertingPoint(QPoint ViewportPos) const;
  // Where the insertion line is drawn now (viewport coordinates); empty when none is shown.
  QRect InsertionMarker() const;
  bool IsDragging() const { return FDragging; }
  bool HasThumbnail(int Index) const { return !FEntries.at(static_cast<std::size_t>(Index)).Packed.isEmpty(); }
  int CachedThumbnails() const { return FCache.size(); }

  // The drag state of the window: the marked gap (-1 = none) and whether a drag started
  // inside the list (it stays set until something is dropped on an empty list).
  int fDragInsertPos = -1;
  bool InsideDrag = false;

  // Runs a started drag until it ends, in place of the platform's drag and drop loop
  // (tests deliver the drag events themselves; the offscreen platform has no such loop).
  std::function<void(QDrag& Drag)> DragLoop;

 signals:
  void keyUp(int Key);
  void imagesMoved();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  struct TEntry {
    QString FileName;
    QByteArray Packed;  // PNG of the thumbnail; empty when the file could not be read
    quint64 Id = 0;     // key into the cache
    bool Selected = false;
  };

  int IndexAt(QPoint ViewportPos) const;
  int ThumbLeft() const;
  const QPixmap* Thumbnail(const TEntry& Entry);
  void UpdateScrollRange();
  void StartDrag();
  bool IsOwnDrag(const QMimeData* Data) const;

  std::vector<TEntry> FEntries;
  QCache<quint64, QPixmap> FCache{kCacheSize};
  quint64 FNextId = 1;
  int FAnchor = -1;  // start of a range selected with Shift
  QPoint FPressPos;
  int FPressIndex = -1;
  bool FPressOnSelected = false;  // selection settles on release unless a drag starts
  bool FMouseSelection = true;
  bool FDragging = false;
};

}  // namespace rastelle::app
