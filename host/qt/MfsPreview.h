// MfsPreview.h - beside an MFS source in its editor: the screen each format's 3270 shows (its
// DEV TYPE='s size, 3270-An from the stage 1 decks beside the source), the field under the
// pointer with its attributes, the cursor and the PF keys; the picture exported as PNG or SVG.
// A source with errors keeps the last screen read without them and says the error.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "platform/imsrt/mfs/mfs_format.h"
#include "platform/imsrt/mfs/screen.h"

class QComboBox;
class QLabel;
class ScreenView;

class MfsPreview : public QWidget {
 public:
  explicit MfsPreview(QWidget* parent);

  // Reads `text`, an MFS source; `directories` are where its stage 1 decks are looked for (the
  // first that gives a size wins), and `sizes` the 3270-An sizes the settings give where no
  // deck does.
  void Show(const std::string& text, const std::vector<std::string>& directories, const imsrt::mfs::DeviceSizes& sizes = {});
  // The caret is on `line` of the source: once it comes into another FMT or MSG statement's
  // part of the source, the screen of that format (of the MSG's SOR=).
  void FollowLine(int line);

  ScreenView* View() const { return m_view; }
  // One entry a format's device page.
  QComboBox* Pages() const { return m_pages; }
  // What is wrong with the source (empty when it reads without errors).
  QString Problem() const;
  // The cursor and the PF keys of the page shown.
  QString Keys() const;
  // The field under the pointer, its place and attributes.
  QString FieldInfo() const;
  // Asks for a file with the host's file dialog and writes the picture there.
  void ExportAs(bool png);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Page {
    QString label;
    std::string format;
    imsrt::mfs::Screen screen;
  };
  struct Block {
    int line;            // where a FMT or MSG statement starts it
    std::string format;  // the format it shows
  };
  void ShowPage(int index);
  void DescribeFieldAt(QPoint point);

  std::vector<Page> m_shown;  // the last reading without errors
  std::vector<Block> m_blocks;
  int m_followed = 0;         // the line of the block the caret was last in
  std::vector<std::string> m_sizesFrom;
  imsrt::mfs::DeviceSizes m_decks, m_sizes;
  QComboBox* m_pages = nullptr;
  ScreenView* m_view = nullptr;
  QLabel* m_problem = nullptr;
  QLabel* m_keys = nullptr;
  QLabel* m_field = nullptr;
};
