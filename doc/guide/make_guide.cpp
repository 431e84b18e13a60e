// Turns a user guide written in Markdown into a PDF with Qt's PDF writer: A4 pages with
// margins, the screenshots scaled to the text width, page numbers at the foot.
// usage: make_guide GUIDE.md OUT.pdf
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QTextImageFormat>
#include <QUrl>
#include <cstdio>

namespace {

// Screenshots take three quarters of the text width, whatever their pixel size.
void FitImages(QTextDocument& Doc, qreal Width) {
  for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QImage image = Doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
      if (image.isNull()) continue;
      const qreal width = Width * 0.75;
      format.setWidth(width);
      format.setHeight(width * image.height() / image.width());
      QTextCursor cursor(&Doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
}

// Markdown tables come without room around their cells.
void SpaceTables(QTextDocument& Doc) {
  for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
    QTextTable* table = QTextCursor(block).currentTable();
    if (!table || table->format().cellPadding() >= 4) continue;
    QTextTableFormat format = table->format();
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderCollapse(true);
    table->setFormat(format);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fputs("usage: make_guide GUIDE.md OUT.pdf\n", stderr);
    return 1;
  }
  QFile source(args[1]);
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_guide: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QPdfWriter writer(args[2]);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 18, 20, 22), QPageLayout::Millimeter);
  writer.setResolution(144);
  writer.setTitle(QFileInfo(args[1]).completeBaseName() == QLatin1String("de") ? QStringLiteral("Rastelle – Benutzerhandbuch")
                                                                               : QStringLiteral("Rastelle user guide"));
  writer.setCreator(QStringLiteral("Rastelle"));

  QTextDocument doc;
  doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(args[1]).absolutePath() + u'/'));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(10.5);
  doc.setDefaultFont(font);
  doc.setDefaultStyleSheet(QStringLiteral("h1{color:#CC6E00;} h2{color:#CC6E00;} code{font-family:'Liberation Mono';}"));
  doc.setMarkdown(QString::fromUtf8(source.readAll()));
  const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
  const qreal footer = writer.resolution() / 3.0;
  // The document is laid out in pixels of a 96 dpi screen (as its fonts and pictures are
  // measured) and drawn scaled to the writer's resolution.
  const qreal scale = writer.resolution() / 96.0;
  const QSizeF body(page.width() / scale, (page.height() - footer) / scale);  // the text's share of a page
  doc.setPageSize(body);
  FitImages(doc, body.width());
  SpaceTables(doc);
  doc.setPageSize(body);

  // Pages drawn one by one, each with its number at the foot.
  QPainter painter(&writer);
  if (!painter.isActive()) {
    std::fprintf(stderr, "make_guide: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  const int pages = doc.pageCount();
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -i * body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, i * body.height()), body);
    painter.setClipRect(context.clip);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.setFont(font);
    painter.drawText(QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                     QString::number(i + 1) + QStringLiteral(" / ") + QString::number(pages));
  }
  return painter.end() ? 0 : 1;
}
