// afx_windowkind.h - the kinds of window the framework knows, named once where a window or a
// dialog template's control is made ("dialog", "checkbox", ...) and asked by type afterwards.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string_view>

enum class WindowKind : std::uint8_t {
  Other,  // a name the framework does not know: a plain window
  Window,
  MainFrame,
  Frame,
  View,
  Splitter,
  Dialog,
  PropertySheet,
  PropertyPage,
  Button,
  DefButton,
  CheckBox,
  Radio,
  GroupBox,
  Label,
  Edit,
  ComboBox,
  Spin,
  ListView,
  TreeView,
};

// The kind a window or template control of the name `name` is (case does not matter).
WindowKind WindowKindFromName(std::string_view name);
// Dialogs, property sheets and pages: their controls are laid out in dialog units.
constexpr bool IsDialogKind(WindowKind kind) {
  return kind == WindowKind::Dialog || kind == WindowKind::PropertySheet || kind == WindowKind::PropertyPage;
}
// The controls a dialog template places.
constexpr bool IsControlKind(WindowKind kind) { return kind >= WindowKind::Button && kind <= WindowKind::TreeView; }
// Check boxes and radio buttons: buttons with a check state.
constexpr bool IsCheckKind(WindowKind kind) { return kind == WindowKind::CheckBox || kind == WindowKind::Radio; }
