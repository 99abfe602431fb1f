// CardLexer.cpp - styling card images line by line.
// SPDX-License-Identifier: Apache-2.0
#include "CardLexer.h"

#include <QFontDatabase>
#include <Qsci/qsciscintilla.h>

CardLexer::CardLexer(QObject* parent) : QsciLexerCustom(parent) {
  m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QString CardLexer::description(int style) const {
  if (style < 0 || style > StyleOf(CardField::Overflow)) return {};
  return QString::fromLatin1(CardFieldName(static_cast<CardField>(style)));
}

QColor CardLexer::defaultColor(int style) const {
  switch (static_cast<CardField>(style)) {
    case CardField::Comment: return QColor(0x6a, 0x7a, 0x6a);
    case CardField::Label: return QColor(0x00, 0x33, 0x99);
    case CardField::Operation: return QColor(0x80, 0x00, 0x80);
    case CardField::Operands: return QColor(0x10, 0x10, 0x10);
    case CardField::String: return QColor(0xa3, 0x15, 0x15);
    case CardField::Remarks: return QColor(0x00, 0x80, 0x00);
    case CardField::Continuation: return QColor(0x80, 0x40, 0x00);
    case CardField::Sequence: return QColor(0x90, 0x90, 0x90);
    case CardField::Overflow: return QColor(0xc0, 0x00, 0x00);
    case CardField::Blank: break;
  }
  return QColor(0x10, 0x10, 0x10);
}

QColor CardLexer::defaultPaper(int style) const {
  switch (static_cast<CardField>(style)) {
    case CardField::Continuation: return QColor(0xff, 0xe8, 0x9a);
    case CardField::Sequence: return QColor(0xf2, 0xf2, 0xf2);
    case CardField::Overflow: return QColor(0xff, 0xd8, 0xd8);
    default: return QColor(0xff, 0xff, 0xff);
  }
}

QFont CardLexer::defaultFont(int style) const {
  QFont font = m_font;
  CardField field = static_cast<CardField>(style);
  if (field == CardField::Label || field == CardField::Operation || field == CardField::Continuation) font.setBold(true);
  if (field == CardField::Comment || field == CardField::Remarks) font.setItalic(true);
  return font;
}

void CardLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed || end <= start) return;
  int first = 0, last = 0, index = 0;
  ed->lineIndexFromPosition(start, &first, &index);
  ed->lineIndexFromPosition(end, &last, &index);
  auto bytesOf = [ed](int line) {
    long length = ed->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(line));
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    if (length > 0) ed->SendScintilla(QsciScintillaBase::SCI_GETLINE, static_cast<unsigned long>(line), bytes.data());
    return bytes;
  };
  // Whether the first line carries on the statement of the line before it.
  bool continued = false;
  if (first > 0) {
    QByteArray before = bytesOf(first - 1);
    while (!before.isEmpty() && (before.endsWith('\n') || before.endsWith('\r'))) before.chop(1);
    continued = ContinuesOnNextLine(std::string_view(before.constData(), static_cast<std::size_t>(before.size())));
  }
  for (int line = first; line <= last; ++line) {
    QByteArray bytes = bytesOf(line);
    int lineStart = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    int breakLength = 0;
    while (!bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r'))) {
      bytes.chop(1);
      ++breakLength;
    }
    std::string_view card(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    startStyling(lineStart);
    int at = 0;
    for (const CardSpan& span : SplitCard(card, continued)) {
      if (span.start > at) setStyling(span.start - at, 0);
      setStyling(span.length, StyleOf(span.field));
      at = span.start + span.length;
    }
    if (static_cast<int>(card.size()) > at) setStyling(static_cast<int>(card.size()) - at, 0);
    if (breakLength > 0) setStyling(breakLength, 0);
    continued = ContinuesOnNextLine(card);
  }
}
