// DialogUnits.cpp - dialog units to pixels with the UI font's base units.
// SPDX-License-Identifier: Apache-2.0
#include "DialogUnits.h"

#include <QFontMetrics>

namespace {
// a * b / c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}
}  // namespace

BaseUnits BaseUnitsForFont(const QFont& font) {
  QFontMetrics metrics(font);
  // The average width over the 52 letters, rounded to the nearest pixel.
  int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits base;
  base.x = (letters / 26 + 1) / 2;
  base.y = metrics.height();
  if (base.x < 1) base.x = 1;
  if (base.y < 1) base.y = 1;
  return base;
}

int DialogUnitsToPixelsX(int units, BaseUnits base) { return MulDivRound(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, BaseUnits base) { return MulDivRound(units, base.y, 8); }

QRect DialogRectToPixels(const CRect& rect, BaseUnits base) {
  int left = DialogUnitsToPixelsX(rect.left, base);
  int top = DialogUnitsToPixelsY(rect.top, base);
  int right = DialogUnitsToPixelsX(rect.right, base);
  int bottom = DialogUnitsToPixelsY(rect.bottom, base);
  return QRect(left, top, right - left, bottom - top);
}
