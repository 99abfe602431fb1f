// afx_ctrl_imagelist.cpp - cutting a bitmap resource into the images of an image list.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_imagelist.h"

#include "afx_module.h"

bool CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask) {
  m_images.clear();
  m_created = false;
  const BitmapResource* bmp = AfxFindBitmap(bitmapId);
  if (!bmp || cx <= 0 || bmp->width < cx) return false;
  // The resource keeps 0xRRGGBB; the mask arrives with red in the low byte.
  std::uint32_t maskRgb = ((mask & 0xFF) << 16) | (mask & 0xFF00) | ((mask >> 16) & 0xFF);
  m_cx = cx;
  m_cy = bmp->height;
  int count = bmp->width / cx;
  for (int n = 0; n < count; ++n) {
    Image img;
    img.width = cx;
    img.height = bmp->height;
    img.pixels.reserve(static_cast<std::size_t>(cx * bmp->height));
    for (int y = 0; y < bmp->height; ++y)
      for (int x = 0; x < cx; ++x) {
        std::uint32_t p = bmp->pixels[static_cast<std::size_t>(y * bmp->width + n * cx + x)] & 0xFFFFFF;
        img.pixels.push_back(p == maskRgb ? 0u : (0xFF000000u | p));
      }
    m_images.push_back(std::move(img));
  }
  m_created = true;
  return true;
}

const CImageList::Image* CImageList::GetImage(int index) const {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  return &m_images[static_cast<std::size_t>(index)];
}
