// DialogUnits.h - converts template coordinates in dialog units to pixels with the UI font's
// base units, so that every control sits where its template puts it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>
#include <QRect>

#include "afx_types.h"

// The base units of a font: its average character width and its height in pixels.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

BaseUnits BaseUnitsForFont(const QFont& font);
// A horizontal dialog unit is a quarter of the average character width, a vertical one an
// eighth of the character height; halves round away from zero.
int DialogUnitsToPixelsX(int units, BaseUnits base);
int DialogUnitsToPixelsY(int units, BaseUnits base);
QRect DialogRectToPixels(const CRect& rect, BaseUnits base);
