// afx_ctrl_imagelist.h - CImageList: a strip of equally wide images cut from a bitmap
// resource, with one colour standing for "transparent".
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <vector>

#include "afx_resource.h"

using COLORREF = DWORD;
// A colour as the plug-in writes it: red in the low byte, blue in the high byte.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

class CImageList {
 public:
  // One image: `width` x `height` pixels, 0xAARRGGBB, alpha 0 where the mask colour was.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };

  // Cuts bitmap `bitmapId` of the current module (then the resource chain) into images `cx`
  // pixels wide; pixels of colour `mask` become transparent. `grow` is accepted for the
  // caller's sake: the list holds what the bitmap holds.
  bool Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  bool IsCreated() const { return m_created; }

  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  const Image* GetImage(int index) const;
  CSize GetImageSize() const { return {m_cx, m_cy}; }

 private:
  bool m_created = false;
  int m_cx = 0;
  int m_cy = 0;
  std::vector<Image> m_images;
};
