// afx_object.h - CObject and run-time class records for creation by class name.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <type_traits>

class CObject;

// Describes a class that can be created by name (documents, frames, views, pages).
struct CRuntimeClass {
  const char* m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  static void Register(const CRuntimeClass* rc);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  static const CRuntimeClass classCObject;
};

// Builds the record of a class T derived from Base, registered under `name`. T is created
// dynamically when it is default-constructible.
template <class T>
CObject* CreateObjectOf() {
  if constexpr (std::is_default_constructible_v<T>) {
    return new T;
  } else {
    return nullptr;
  }
}

struct RuntimeClassRegistration {
  explicit RuntimeClassRegistration(const CRuntimeClass* rc) { CRuntimeClass::Register(rc); }
};

// A class declares `static const CRuntimeClass classX; const CRuntimeClass* GetRuntimeClass()
// const override;` and defines them with these two helpers in its source file.
#define AFX_RUNTIME_CLASS(T) (&T::class##T)
template <class T>
constexpr CRuntimeClass MakeRuntimeClass(const char* name, const CRuntimeClass* base, bool dynamic) {
  return CRuntimeClass{name, dynamic ? &CreateObjectOf<T> : nullptr, base};
}
