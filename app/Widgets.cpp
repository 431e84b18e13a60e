/*
 * Implements the window's custom-painted widgets and two label factories on top of Qt. Labels and
 * tiles turn a left-button release inside their own rectangle into a clicked signal. Tiles track
 * the mouse through enter and leave events and repaint on each change. The progress ring keeps its
 * maximum, position and texts, and each setter asks for a repaint, so paintEvent always draws from
 * the stored state. The background paints a gradient with the program name and hands a left press
 * to the platform's system move of the top-level window.
 */
#include "app/Widgets.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "app/Theme.h"

namespace rastelle::app {

// Runs the events already queued and returns; it does not wait for new ones to arrive.
void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

TClickLabel* NewLinkLabel(const QString& Text, QWidget* Parent) {
  auto* label = new TClickLabel(Text, Parent);
  label->setCursor(Qt::PointingHandCursor);
  // Colour and underline come from a style sheet set on this label alone, so other labels keep the
  // default look.
  label->setStyleSheet(QStringLiteral("color:#FF9915;text-decoration:underline;"));
  return label;
}

QLabel* NewStepLabel(const QString& Text, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  label->setWordWrap(true);
  return label;
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* Event) {
  // Testing the release point against rect() means a press that is dragged off the label before
  // release emits nothing; the base handler still runs afterwards.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(Event);
}

TMetroTile::TMetroTile(const QString& Caption, const QString& Glyph, QWidget* Parent)
    : QWidget(Parent), FCaption(Caption), FGlyph(Glyph) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void TMetroTile::setText(const QString& Caption) {
  FCaption = Caption;
  update();
}

void TMetroTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), FHover ? kTileHover : kTile);
  if (FHover) {
    p.setPen(QPen(kAccent, 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }
  // Tiles under 60 px high draw only the glyph, white and nearly as tall as the tile. Taller tiles
  // draw an accent-coloured glyph a seventh of the height tall in the upper three quarters, with
  // the caption below. For example, a 280 px tile gets a 40 px glyph centred in a box 210 px high.
  const bool small = height() < 60;
  QFont font = p.font();
  p.setPen(small ? QColor(Qt::white) : kAccent);
  if (!FGlyph.isEmpty()) {
    font.setPixelSize(small ? height() - 6 : height() / 7);
    p.setFont(font);
    QRect glyphBox = small ? rect() : rect().adjusted(0, 0, 0, -height() / 4);
    p.drawText(glyphBox, Qt::AlignCenter, FGlyph);
  }
  if (!small && !FCaption.isEmpty()) {
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    // The caption is bottom-aligned, with 16 px side margins and 20 px above the bottom edge, and
    // wraps when it is too wide.
    p.drawText(rect().adjusted(16, 0, -16, -20), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, FCaption);
  }
}

void TMetroTile::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit clicked();
}

void TMetroTile::enterEvent(QEnterEvent*) {
  FHover = true;
  update();
}

void TMetroTile::leaveEvent(QEvent*) {
  FHover = false;
  update();
}

TProgressRing::TProgressRing(QWidget* Parent) : QWidget(Parent) {}

void TProgressRing::SetMaximum(int Maximum) {
  FMaximum = Maximum;
  update();
}
void TProgressRing::SetPosition(int Position) {
  FPosition = Position;
  update();
}
void TProgressRing::SetCentreText(const QString& Text) {
  FCentreText = Text;
  update();
  emit centreTextChanged(Text);
}
void TProgressRing::SetCaption(const QString& Caption) {
  FCaption = Caption;
  update();
}

void TProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int pen = 14;
  // The ring is inset by the pen width so the 14 px stroke stays inside the widget.
  const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  p.setPen(QPen(kTile, pen));
  p.drawEllipse(ring);
  // The filled share is position over maximum, clamped to 0..1; a maximum of zero or less draws no
  // arc. For example, position 30 of 120 gives 0.25, a sweep of -1440 sixteenths of a degree: a
  // quarter turn clockwise from twelve o'clock.
  const double share = FMaximum > 0 ? std::clamp(double(FPosition) / FMaximum, 0.0, 1.0) : 0.0;
  p.setPen(QPen(kAccent, pen, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(ring, 90 * 16, -int(share * 360 * 16));
  QFont font = p.font();
  font.setPixelSize(34);
  p.setFont(font);
  p.setPen(Qt::white);
  // Each text is centred in a cut rectangle: cutting 20 px off the bottom lifts the number 10 px
  // above centre, and cutting 60 px off the top puts the caption 30 px below it.
  p.drawText(rect().adjusted(0, 0, 0, -20), Qt::AlignCenter, FCentreText);
  font.setPixelSize(15);
  p.setFont(font);
  p.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, FCaption);
}

void TBackground::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, kBackgroundTop);
  gradient.setColorAt(1, kBackgroundBottom);
  p.fillRect(rect(), gradient);
  p.setPen(kAccent);
  QFont font = p.font();
  font.setPixelSize(26);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(14, 14, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Rastelle"));
}

void TBackground::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  emit dragStarted();
  // windowHandle can be null when the window has no native handle yet; dragStarted is emitted
  // either way.
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

}  // namespace rastelle::app
