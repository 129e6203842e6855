/*
 * Carries out canvas calls on a borrowed QPainter, which the constructor sets up. The pen goes to
 * the painter as soon as it is set, while the text colour is applied only for the length of a
 * textOut.
 */
#include "gui/qt/qt_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>

namespace nivra::gui {

namespace {

QColor qcolour(const Rgb& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, Size client) : p_(painter), client_(client) {
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setRenderHint(QPainter::TextAntialiasing, false);
  // The white brush makes polygons cover what was drawn beneath them.
  p_.setBrush(Qt::white);
  p_.setBackgroundMode(Qt::OpaqueMode);
  p_.setBackground(Qt::white);
  // Texts in their pure colours, as the pens draw lines: no smoothed edges.
  QFont font = p_.font();
  font.setStyleStrategy(QFont::NoAntialias);
  p_.setFont(font);
  setPen(pen_);
}

void QtCanvas::setOrigin(int x, int y) {
  // Translations add up, so the old one goes first: origins (10, 0) and then (30, 0) shift by -30,
  // not -40.
  p_.resetTransform();
  p_.translate(-x, -y);
}

void QtCanvas::setPen(const Pen& pen) {
  pen_ = pen;
  QPen q(qcolour(pen.colour));
  q.setWidth(pen.width);
  q.setCosmetic(true);
  q.setStyle(pen.style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
  p_.setPen(q);
}

void QtCanvas::lineTo(int x, int y) {
  p_.drawLine(at_.x, at_.y, x, y);
  at_ = {x, y};
}

void QtCanvas::polyline(const Point* points, int count) {
  QPolygon poly;
  for (int k = 0; k < count; ++k) poly << QPoint(points[k].x, points[k].y);
  p_.drawPolyline(poly);
}

void QtCanvas::bezier(const Point* points, int count) {
  if (count < 1) return;
  QPainterPath path(QPointF(points[0].x, points[0].y));
  // Each curve takes three points after the start: 7 points give two curves (k = 1 and 4), 6 give
  // one and the last two are not drawn.
  for (int k = 1; k + 2 < count; k += 3)
    path.cubicTo(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, points[k + 2].x, points[k + 2].y);
  p_.save();
  // With the white brush, drawPath would also fill the area the curve encloses.
  p_.setBrush(Qt::NoBrush);
  p_.drawPath(path);
  p_.restore();
}

void QtCanvas::polygon(const std::array<Point, 4>& c) {
  QPolygon poly;
  for (const Point& q : c) poly << QPoint(q.x, q.y);
  p_.drawPolygon(poly);
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
  const QPen keep = p_.pen();
  p_.setPen(qcolour(textColour_));
  const QFontMetrics metrics(p_.font());
  // drawText wants the baseline: y 20 with an ascent of 12 draws at 32, which puts the top of the
  // text at 20.
  p_.drawText(x, y + metrics.ascent(), QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  p_.setPen(keep);
}

}  // namespace nivra::gui
