/*
 * Shows the images chosen for a PDF as one scrolling column of thumbnails, with Ctrl and Shift
 * selection and reordering by drag and drop inside the widget. Each entry keeps its thumbnail
 * packed as PNG. Painting unpacks it through a cache keyed by the entry's Id, so moving entries
 * keeps cached pixmaps valid. All geometry follows from the index: ThumbRect gives content
 * coordinates, and the scroll bar value converts them to viewport coordinates. A drag carries this
 * widget's address in its mime data, only such drags are accepted, and on drop they become a
 * MoveSelectedImages call.
 */
#include "app/ThumbnailList.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "app/Theme.h"
#include "imagepdf/IKImageReaders.h"

namespace rastelle::app {

namespace {

const QColor kListBackground{0x6A, 0x6A, 0x6A};
const QColor kThumbBackground{0x5A, 0x5A, 0x5A};
constexpr int kSelectionFrame = 3;  // orange border around a selected thumbnail
constexpr int kMarkerWidth = 2;
// Band in pixels at the top and bottom of the viewport where a drag scrolls the list.
constexpr int kAutoScrollZone = 16;
// Mime type written only by StartDrag; its payload names the list the drag came from.
const QString kDragFormat = QStringLiteral("application/x-rastelle-thumbnails");

// A view on the decoded image; the pixels stay in Image.
QImage AsQImage(const TIKImage& Image) {
  // One bit per pixel, with rows padded to RowBytes, wrapped in place without a copy.
  if (Image.Format == ikBlackWhite1) {
    QImage view(Image.Pixels.data(), Image.Width, Image.Height, static_cast<qsizetype>(Image.RowBytes()),
                QImage::Format_Mono);
    view.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // 1 = white
    return view;
  }
  // Plain RGB bytes are wrapped in place, three per pixel, with the image's own row length.
  if (!Image.HasAlpha())
    return QImage(Image.Pixels.data(), Image.Width, Image.Height, static_cast<qsizetype>(Image.RowBytes()),
                  QImage::Format_RGB888);
  // The alpha plane is stored apart, one byte per pixel with no row padding. It is interleaved
  // with the colours into a new image that owns its pixels.
  QImage rgba(Image.Width, Image.Height, QImage::Format_RGBA8888);
  for (int y = 0; y < Image.Height; ++y) {
    const std::uint8_t* rgb = Image.Row(y);
    const std::uint8_t* alpha = Image.Alpha.data() + static_cast<std::size_t>(y) * Image.Width;
    uchar* out = rgba.scanLine(y);
    for (int x = 0; x < Image.Width; ++x) {
      out[4 * x] = rgb[3 * x];
      out[4 * x + 1] = rgb[3 * x + 1];
      out[4 * x + 2] = rgb[3 * x + 2];
      out[4 * x + 3] = alpha[x];
    }
  }
  return rgba;
}

}  // namespace

QImage MakeThumbnail(const QString& FileName, QSize Box) {
  try {
    const TIKImage image = IKLoadImageFile(QFile::encodeName(FileName).toStdString());
    // A decode that yields no pixels is treated like an unreadable file.
    if (image.Width <= 0 || image.Height <= 0) return {};
    // scaled() makes a copy, so the view on the decoded pixels never outlives them.
    return AsQImage(image).scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  } catch (const std::exception&) {
    // Any decoder error gives a null image, which the list draws as a crossed box.
    return {};
  }
}

TThumbnailList::TThumbnailList(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Drop events arrive at the viewport, so it must accept drops too.
  viewport()->setAcceptDrops(true);
  // paintEvent fills the whole exposed area itself, so Qt need not clear it first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // One wheel or arrow step scrolls half a thumbnail, 30 pixels.
  verticalScrollBar()->setSingleStep(kThumbHeight / 2);
}

QStringList TThumbnailList::FileNames() const {
  QStringList names;
  for (const TEntry& e : FEntries) names << e.FileName;
  return names;
}

void TThumbnailList::AppendImage(const QString& FileName) {
  TEntry entry;
  entry.FileName = FileName;
  // Ids only grow and Clear does not reset them, so a cached pixmap is never shown for a different
  // entry.
  entry.Id = FNextId++;
  const QImage thumb = MakeThumbnail(FileName, QSize(kThumbWidth, kThumbHeight));
  // A null thumbnail leaves Packed empty, which marks the entry as unreadable.
  if (!thumb.isNull()) {
    QBuffer buffer(&entry.Packed);
    buffer.open(QIODevice::WriteOnly);
    thumb.save(&buffer, "PNG");
  }
  FEntries.push_back(std::move(entry));
  UpdateScrollRange();
  viewport()->update();
}

void TThumbnailList::Clear() {
  FEntries.clear();
  FCache.clear();
  // Indexes into the old list would name entries that no longer exist.
  FAnchor = FPressIndex = -1;
  UpdateScrollRange();
  viewport()->update();
}

void TThumbnailList::SetSelected(int Index, bool Selected) {
  // at() throws for an index out of range.
  FEntries.at(static_cast<std::size_t>(Index)).Selected = Selected;
  viewport()->update();
}

void TThumbnailList::SelectOnly(int Index) {
  // With -1 no entry matches, so the whole selection is cleared.
  for (int i = 0; i < ImageCount(); ++i) FEntries[static_cast<std::size_t>(i)].Selected = i == Index;
  FAnchor = Index;
  viewport()->update();
}

QList<int> TThumbnailList::SelectedIndexes() const {
  QList<int> selected;
  for (int i = 0; i < ImageCount(); ++i)
    if (FEntries[static_cast<std::size_t>(i)].Selected) selected << i;
  return selected;
}

void TThumbnailList::DeleteSelected() {
  // Pixmaps of deleted entries leave the cache while their Ids are still known.
  for (const TEntry& e : FEntries)
    if (e.Selected) FCache.remove(e.Id);
  std::erase_if(FEntries, [](const TEntry& e) { return e.Selected; });
  FAnchor = FPressIndex = -1;
  UpdateScrollRange();
  viewport()->update();
}

void TThumbnailList::MoveSelectedImages(int InsertPos) {
  // Out-of-range gaps are clamped, so a negative position means the front and a large one means
  // the end.
  InsertPos = std::clamp(InsertPos, 0, ImageCount());
  std::vector<TEntry> moved, kept;
  int before = 0;  // selected entries in front of the gap: the gap moves up by them
  for (int i = 0; i < ImageCount(); ++i) {
    TEntry& e = FEntries[static_cast<std::size_t>(i)];
    if (e.Selected) {
      if (i < InsertPos) ++before;
      moved.push_back(std::move(e));
    } else {
      kept.push_back(std::move(e));
    }
  }
  if (moved.empty()) return;
  // Example: for A B C D E with B and D selected and InsertPos 4 (before E), before is 2 and kept
  // is A C E. The moved block goes in at 4 − 2 = 2, giving A C B D E.
  const auto at = kept.begin() + (InsertPos - before);
  kept.insert(at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  FEntries = std::move(kept);
  // The anchor index no longer names the same entry, so a new Shift range must start fresh.
  FAnchor = -1;
  viewport()->update();
  emit imagesMoved();
}

// The column is centred; a viewport narrower than a thumbnail puts it at the left edge.
int TThumbnailList::ThumbLeft() const { return std::max(0, (viewport()->width() - kThumbWidth) / 2); }

QRect TThumbnailList::ThumbRect(int Index) const {
  // Example: index 2 starts at y = 8 + 2 × 70 = 148 in content coordinates.
  return QRect(ThumbLeft(), kMargin + Index * (kThumbHeight + kSpacing), kThumbWidth, kThumbHeight);
}

int TThumbnailList::IndexAt(QPoint ViewportPos) const {
  // Adding the scroll offset turns the viewport point into content coordinates.
  const QPoint p = ViewportPos + QPoint(0, verticalScrollBar()->value());
  for (int i = 0; i < ImageCount(); ++i)
    if (ThumbRect(i).adjusted(-kSelectionFrame, -kSelectionFrame, kSelectionFrame, kSelectionFrame).contains(p))
      return i;
  return -1;
}

int TThumbnailList::InsertingPoint(QPoint ViewportPos) const {
  // The gap before the first thumbnail whose middle lies below the point.
  const int y = ViewportPos.y() + verticalScrollBar()->value();
  for (int i = 0; i < ImageCount(); ++i)
    if (y < ThumbRect(i).center().y()) return i;
  return ImageCount();
}

QRect TThumbnailList::InsertionMarker() const {
  // A line is shown only while this list's own drag is over a known gap.
  if (!InsideDrag || !FDragging || fDragInsertPos < 0 || FEntries.empty()) return {};
  const int scroll = verticalScrollBar()->value();
  const bool pastEnd = fDragInsertPos >= ImageCount();
  // The gap after the last entry is drawn at the bottom of the last thumbnail; any other gap at
  // the top of the thumbnail that follows it.
  const QRect thumb = ThumbRect(pastEnd ? ImageCount() - 1 : fDragInsertPos);
  const int y = pastEnd ? thumb.top() + kThumbHeight - scroll - 2 : thumb.top() - scroll + 1;
  return QRect(QPoint(thumb.left() + 20, y), QPoint(thumb.left() + kThumbWidth - 10, y + kMarkerWidth - 1));
}

void TThumbnailList::UpdateScrollRange() {
  // Example: three entries end at 148 + 59 = 207, so the content is 207 + 1 + 8 = 216 pixels high.
  // The range covers only what lies beyond the viewport.
  const int content = FEntries.empty() ? 0 : ThumbRect(ImageCount() - 1).bottom() + 1 + kMargin;
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void TThumbnailList::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // Both page step and range depend on the viewport height.
  UpdateScrollRange();
}

const QPixmap* TThumbnailList::Thumbnail(const TEntry& Entry) {
  // With no packed thumbnail there is no pixmap, and the caller draws a crossed box.
  if (Entry.Packed.isEmpty()) return nullptr;
  // The pixmap belongs to the cache. Callers use the pointer at once, while painting or when a
  // drag starts.
  if (const QPixmap* cached = FCache.object(Entry.Id)) return cached;
  auto pixmap = std::make_unique<QPixmap>();
  if (!pixmap->loadFromData(Entry.Packed, "PNG")) return nullptr;
  const QPixmap* result = pixmap.get();
  // insert hands ownership to the cache, which drops the least recently used pixmaps beyond
  // kCacheSize.
  FCache.insert(Entry.Id, pixmap.release());
  return result;
}

void TThumbnailList::paintEvent(QPaintEvent* Event) {
  QPainter p(viewport());
  // Painted here, not left to the palette, so no style sheet of the window can change it.
  p.fillRect(Event->rect(), kListBackground);
  const int scroll = verticalScrollBar()->value();
  for (int i = 0; i < ImageCount(); ++i) {
    const QRect thumb = ThumbRect(i).translated(0, -scroll);
    const QRect cell = thumb.adjusted(-kSelectionFrame, -kSelectionFrame, kSelectionFrame, kSelectionFrame);
    // Only thumbnails that touch the exposed area are unpacked and drawn.
    if (!cell.intersects(Event->rect())) continue;
    const TEntry& entry = FEntries[static_cast<std::size_t>(i)];
    // The accent fill shows as a 3-pixel frame once the thumbnail background covers its middle.
    if (entry.Selected) p.fillRect(cell, kAccent);
    p.fillRect(thumb, kThumbBackground);
    if (const QPixmap* pixmap = Thumbnail(entry)) {
      QRect target(QPoint(), pixmap->size());
      // The pixmap is centred in its box, since keeping the aspect ratio can leave it smaller on
      // one side.
      target.moveCenter(thumb.center());
      p.drawPixmap(target, *pixmap);
    } else {
      // A file that could not be read shows as a crossed box.
      p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 1));
      p.drawLine(thumb.topLeft(), thumb.bottomRight());
      p.drawLine(thumb.topRight(), thumb.bottomLeft());
    }
  }
  // Drawn after everything else, so the line stays on top of the thumbnails.
  if (const QRect marker = InsertionMarker(); !marker.isEmpty()) p.fillRect(marker, kAccent);
}

void TThumbnailList::mousePressEvent(QMouseEvent* Event) {
  // Marks that a drag may start from this list. Only a drop on an empty list clears it again.
  InsideDrag = true;
  setFocus(Qt::MouseFocusReason);
  FPressPos = Event->position().toPoint();
  FPressIndex = IndexAt(FPressPos);
  FPressOnSelected = false;
  // Press position and index are kept for every button, but only a left press changes the
  // selection, and not while a drag runs.
  if (Event->button() != Qt::LeftButton || !FMouseSelection) return;
  const Qt::KeyboardModifiers mods = Event->modifiers();
  if (FPressIndex < 0) {
    // A plain click in a gap clears the selection; with Ctrl or Shift the selection stays.
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) SelectOnly(-1);
  } else if (mods & Qt::ControlModifier) {
    SetSelected(FPressIndex, !IsSelected(FPressIndex));
    // A Ctrl click toggles one entry, which becomes the start of the next Shift range.
    FAnchor = FPressIndex;
  } else if ((mods & Qt::ShiftModifier) && FAnchor >= 0 && FAnchor < ImageCount()) {
    // Shift selects exactly the entries from anchor to press, both included, and clears the rest.
    // The anchor stays put so the range can be changed again.
    const int from = std::min(FAnchor, FPressIndex), to = std::max(FAnchor, FPressIndex);
    for (int i = 0; i < ImageCount(); ++i) FEntries[static_cast<std::size_t>(i)].Selected = i >= from && i <= to;
    viewport()->update();
  } else if (IsSelected(FPressIndex)) {
    FPressOnSelected = true;  // may be the start of dragging the whole selection
  } else {
    // A press on an unselected entry selects it alone at once, so a drag started from it moves
    // just that entry.
    SelectOnly(FPressIndex);
  }
}

void TThumbnailList::mouseMoveEvent(QMouseEvent* Event) {
  // A drag starts only from a left press on a thumbnail, and only one at a time.
  if (!(Event->buttons() & Qt::LeftButton) || !InsideDrag || FDragging || FPressIndex < 0) return;
  // Shorter movements than the platform's drag distance still count as a click.
  if ((Event->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance()) return;
  if (SelectedIndexes().isEmpty()) return;
  StartDrag();
}

void TThumbnailList::mouseReleaseEvent(QMouseEvent* Event) {
  // A click on one entry of a larger selection settles to that entry alone, but only if no drag
  // started in between.
  if (Event->button() == Qt::LeftButton && FPressOnSelected && FMouseSelection) SelectOnly(FPressIndex);
  FPressOnSelected = false;
}

void TThumbnailList::StartDrag() {
  // With mouse selection off, presses and releases during the drag leave the selection alone.
  FMouseSelection = false;
  FPressOnSelected = false;
  FDragging = true;
  InsideDrag = true;
  auto* data = new QMimeData;
  // The widget's address as text marks the drag as coming from this very list; IsOwnDrag compares
  // it.
  data->setData(kDragFormat, QByteArray::number(reinterpret_cast<quintptr>(this)));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  if (const QPixmap* pixmap = Thumbnail(FEntries[static_cast<std::size_t>(FPressIndex)])) {
    // The drag image is the pressed thumbnail at half size, held by its middle.
    drag->setPixmap(pixmap->scaled(pixmap->size() / 2));
    drag->setHotSpot(QPoint(pixmap->width() / 4, pixmap->height() / 4));
  }
  // When DragLoop is set, it replaces exec and must deliver the drag events itself.
  if (DragLoop)
    DragLoop(*drag);
  else
    drag->exec(Qt::MoveAction);
  // End of the drag, dropped or not. The mouse selection comes back even after a drop that
  // cleared InsideDrag, or the list would ignore clicks from then on.
  FDragging = false;
  FMouseSelection = true;
  fDragInsertPos = -1;
  viewport()->update();
}

bool TThumbnailList::IsOwnDrag(const QMimeData* Data) const {
  // Drags carrying other data, or none, are refused.
  return Data && Data->data(kDragFormat) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void TThumbnailList::dragEnterEvent(QDragEnterEvent* Event) {
  if (IsOwnDrag(Event->mimeData()))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TThumbnailList::dragMoveEvent(QDragMoveEvent* Event) {
  // For a drag from inside, the old gap is forgotten first, so a refused drag shows no line.
  if (InsideDrag) fDragInsertPos = -1;
  if (IsOwnDrag(Event->mimeData())) {
    Event->acceptProposedAction();
    const QPoint pos = Event->position().toPoint();
    // Near the top or bottom edge the list scrolls, so every gap can be reached.
    if (pos.y() < kAutoScrollZone)
      verticalScrollBar()->setValue(verticalScrollBar()->value() - kSpacing);
    else if (pos.y() > viewport()->height() - kAutoScrollZone)
      verticalScrollBar()->setValue(verticalScrollBar()->value() + kSpacing);
    // The gap is taken after any auto-scroll, so it matches the content now under the pointer.
    fDragInsertPos = InsertingPoint(pos);
  } else {
    Event->ignore();
  }
  viewport()->update();
}

void TThumbnailList::dragLeaveEvent(QDragLeaveEvent*) {
  // Leaving the list removes the line; the selection stays as it was.
  fDragInsertPos = -1;
  viewport()->update();
}

void TThumbnailList::dropEvent(QDropEvent* Event) {
  if (!IsOwnDrag(Event->mimeData())) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  // On an empty list there is nothing to move, and the drop ends the drag state instead.
  if (FEntries.empty())
    InsideDrag = false;
  else
    MoveSelectedImages(InsertingPoint(Event->position().toPoint()));
  fDragInsertPos = -1;
  viewport()->update();
}

void TThumbnailList::keyReleaseEvent(QKeyEvent* Event) {
  // A held key sends one keyUp, not one per repeat, and the event still reaches the base class.
  if (!Event->isAutoRepeat()) emit keyUp(Event->key());
  QAbstractScrollArea::keyReleaseEvent(Event);
}

}  // namespace rastelle::app
