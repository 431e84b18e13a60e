#pragma once
// The small widgets of the window: clickable labels, picture tiles, the circular
// progress gauge and the background that drags the borderless window.
#include <QLabel>
#include <QWidget>

namespace rastelle::app {

// Names a control and puts it at its place in its parent.
template <class T>
T* Place(T* Widget, const char* Name, int X, int Y, int W, int H) {
  Widget->setObjectName(QLatin1String(Name));
  Widget->setGeometry(X, Y, W, H);
  return Widget;
}

// A folder as the window shows and stores it: with a trailing delimiter.
inline QString WithDelimiter(QString Folder) {
  if (!Folder.isEmpty() && !Folder.endsWith(u'/')) Folder += u'/';
  return Folder;
}

// Lets pending window messages run, so the window stays usable during a long run.
void PumpMessages();

class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};

// An orange underlined link.
TClickLabel* NewLinkLabel(const QString& Text, QWidget* Parent);
// The word-wrapped text of a workflow step.
QLabel* NewStepLabel(const QString& Text, QWidget* Parent);

// A flat tile with a caption; Glyph is drawn large in its centre.
class TMetroTile : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)
 public:
  TMetroTile(const QString& Caption, const QString& Glyph, QWidget* Parent);
  void setText(const QString& Caption);
  QString text() const { return FCaption; }
 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

 private:
  QString FCaption;
  QString FGlyph;
  bool FHover = false;
};

// The circular progress gauge: ring, centre text and a caption below the number.
class TProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressRing(QWidget* Parent);
  void SetMaximum(int Maximum);
  void SetPosition(int Position);
  void SetCentreText(const QString& Text);
  void SetCaption(const QString& Caption);
  int Maximum() const { return FMaximum; }
  int Position() const { return FPosition; }
  QString CentreText() const { return FCentreText; }
  QString Caption() const { return FCaption; }

 signals:
  void centreTextChanged(const QString& Text);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  int FMaximum = 100;
  int FPosition = 100;
  QString FCentreText = QStringLiteral("100%");
  QString FCaption;
};

// The window's background picture: the left button on it moves the window.
class TBackground : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
 signals:
  void dragStarted();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
};

}  // namespace rastelle::app
