// CardLexer.h - colours for assembler-macro card images in the source editor: label,
// operation, operands, strings, remarks, comments, the continuation column and the sequence
// field, from the card fields of CardColumns.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <Qsci/qscilexercustom.h>

#include "CardColumns.h"

class CardLexer : public QsciLexerCustom {
 public:
  explicit CardLexer(QObject* parent = nullptr);

  const char* language() const override { return "IMS card image"; }
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  void styleText(int start, int end) override;

  // The style of a card field (its enum value; 0 is blank).
  static int StyleOf(CardField field) { return static_cast<int>(field); }

 private:
  QFont m_font;
};
