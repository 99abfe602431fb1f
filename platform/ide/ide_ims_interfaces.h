// ide_ims_interfaces.h - the interfaces the IMS plug-in publishes to other host components:
// their identifiers and methods, as both the plug-in and its callers see them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "afx_com.h"

struct CatalogRequest;
class CWnd;

// {66FEE195-799D-49BD-8575-E3427FC012DA}: the properties of a generated IMS file.
inline constexpr GUID IID_IIMSFileDetails = {0x66FEE195, 0x799D, 0x49BD, {0x85, 0x75, 0xE3, 0x42, 0x7F, 0xC0, 0x12, 0xDA}};
// {A79B4490-A95D-11D1-B4FB-0060971477AC}: catalog conversations under the plug-in's lock.
inline constexpr GUID IID_IImsCatalogAccess = {0xA79B4490, 0xA95D, 0x11D1, {0xB4, 0xFB, 0x00, 0x60, 0x97, 0x14, 0x77, 0xAC}};

// {5C1E7B52-3D0A-4F6B-9A41-2B8E6D7C9F10}: the hierarchies of the generated DBDs and PSBs of
// the open IMS Location, typed, for drawing and checking them.
inline constexpr GUID IID_IImsHierarchy = {0x5C1E7B52, 0x3D0A, 0x4F6B, {0x9A, 0x41, 0x2B, 0x8E, 0x6D, 0x7C, 0x9F, 0x10}};

// {8E2D4A61-7B3C-4E19-A5D2-6C0F1B9E4A37}: the entries of the open IMS Location.
inline constexpr GUID IID_IImsLocationInfo = {0x8E2D4A61, 0x7B3C, 0x4E19, {0xA5, 0xD2, 0x6C, 0x0F, 0x1B, 0x9E, 0x4A, 0x37}};

struct IIMSFileDetails : IUnknown {
  // Shows the "IMS Properties" sheet of a generated file; always answers 1.
  virtual std::int32_t ShowFileDetails(const char* path) = 0;

 protected:
  ~IIMSFileDetails() = default;
};

// File types: 1 DBD gens, 2 MFS gens, 3 PSB gens, 4 transactions, 5 printers/LTERMs,
// 6 databases, 7 the IMS system file. Each method is one catalog request on the caller's
// block; 1 success, 0 failure (details in the block's status and message).
struct IImsCatalogAccess : IUnknown {
  virtual std::int32_t OpenForRead(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t OpenForUpdate(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t GetUnique(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t GetFirstMember(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t GetNextMember(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t GetNext(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t CreateCatalogFile(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t ReorganizeFile(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t DeleteRecord(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t InsertRecord(CatalogRequest* request, std::int32_t fileType) = 0;
  virtual std::int32_t ReplaceRecord(CatalogRequest* request, std::int32_t fileType, const char* key) = 0;
  virtual std::int32_t CloseFile(CatalogRequest* request, std::int32_t fileType) = 0;

 protected:
  ~IImsCatalogAccess() = default;
};

// What an entry of an IMS Location names: a directory, or a PostgreSQL server (its text a
// connection URI), which is no directory to look for files in.
enum ImsLocationEntryKind : std::int32_t { IMS_ENTRY_DIRECTORY = 1, IMS_ENTRY_SERVER = 2 };

// The open IMS Location as the plug-in holds it: the host asks it instead of reading the
// environment the location's programs are given.
struct IImsLocationInfo : IUnknown {
  // Its entries, 0 while no location is open.
  virtual std::int32_t GetEntryCount() = 0;
  // Entry `number` (1 for the first): its kind, and its text into `buffer` (terminated, cut to
  // `size` - 1). Answers the text's length, -1 for a number without an entry.
  virtual std::int32_t GetEntry(std::int32_t number, std::int32_t* kind, char* buffer, std::int32_t size) = 0;

 protected:
  ~IImsLocationInfo() = default;
};

// An IMS name as the hierarchy interface hands it: up to 8 characters, terminated, no blanks
// after it.
inline constexpr int kImsNameSize = 9;

// What a window of the plug-in shows.
enum ImsObjectKind : std::int32_t { IMS_OBJECT_NONE = 0, IMS_OBJECT_DBD = 1, IMS_OBJECT_PSB = 2 };

// A segment's sequence field: none, its values unique (SEQ,U), duplicates allowed (SEQ,M), or
// one whose kind the catalog does not say.
enum ImsKeyKind : std::int32_t { IMS_KEY_NONE = 0, IMS_KEY_UNIQUE = 1, IMS_KEY_MULTIPLE = 2, IMS_KEY_SEQUENCE = 3 };

// How a segment is related beyond its physical parent: its logical parent (its SEGM's
// PARENT=), or the index that points at it (an LCHILD with PTR=INDX under it).
enum ImsRelationKind : std::int32_t {
  IMS_RELATION_NONE = 0,
  IMS_RELATION_LOGICAL_CHILD = 1,  // `relatedDbd`/`relatedSegment`: its logical parent
  IMS_RELATION_INDEX_TARGET = 2,   // `relatedDbd`/`relatedSegment`: the index pointing at it
};

struct ImsSegmentInfo {
  char name[kImsNameSize];
  char parent[kImsNameSize];  // empty for a root
  std::int32_t level;         // 1 for a root
  std::int32_t maxLength;     // the segment's (longest) length in bytes
  std::int32_t minLength;     // less than maxLength for a variable-length segment
  char keyName[kImsNameSize];  // the sequence field, empty without one
  std::int32_t keyStart;       // 1-based position in the segment
  std::int32_t keyLength;
  std::int32_t keyKind;        // ImsKeyKind
  std::int32_t relationKind;   // ImsRelationKind
  char relatedDbd[kImsNameSize];
  char relatedSegment[kImsNameSize];
};

enum ImsPcbType : std::int32_t { IMS_PCB_DATABASE = 1, IMS_PCB_TERMINAL = 2, IMS_PCB_GSAM = 3 };

struct ImsPcbInfo {
  std::int32_t number;          // 1, 2, ... in the PSB's order
  std::int32_t type;            // ImsPcbType
  char pcbName[kImsNameSize];   // PCBNAME= or the label, empty without one
  char target[kImsNameSize];    // the DBD (database, GSAM) or the LTERM (terminal)
  char procopt[5];              // the PCB's PROCOPT=, empty when the catalog does not keep it
  char procseq[kImsNameSize];   // PROCSEQ=: the secondary index it processes through, or empty
  std::int32_t keyLength;       // KEYLEN=
  std::int32_t sensitiveCount;  // its sensitive segments (0 for a terminal PCB)
};

struct ImsSensitiveSegmentInfo {
  char name[kImsNameSize];
  char parent[kImsNameSize];  // empty for the first
  char procopt[5];            // the SENSEG's PROCOPT=, else the PCB's
};

// The typed hierarchy of generated objects. The Get methods fill at most `capacity` entries
// of the caller's array and answer how many there are (call again with more room when that is
// more), or -1 when no location of the open IMS Location has the object generated. `location`
// is looked in first (0: in location order), then the others; `foundIn` (may be null) gets
// the number of the location that answered.
struct IImsHierarchy : IUnknown {
  // What `window` shows (a DBD or PSB Gen Details), with its name and the location it came
  // from; IMS_OBJECT_NONE for any other window.
  virtual std::int32_t ObjectOfWindow(CWnd* window, char* name, std::int32_t* location) = 0;
  // The segments of DBD `dbd` in hierarchical sequence (a parent before its children).
  virtual std::int32_t GetDbdSegments(const char* dbd, std::int32_t location, ImsSegmentInfo* segments,
                                      std::int32_t capacity, std::int32_t* foundIn) = 0;
  // The PCBs of PSB `psb` in order.
  virtual std::int32_t GetPsbPcbs(const char* psb, std::int32_t location, ImsPcbInfo* pcbs, std::int32_t capacity,
                                  std::int32_t* foundIn) = 0;
  // The sensitive segments of PCB `pcb` (its number) of PSB `psb`, in the PSB's order.
  virtual std::int32_t GetSensitiveSegments(const char* psb, std::int32_t location, std::int32_t pcb,
                                            ImsSensitiveSegmentInfo* segments, std::int32_t capacity) = 0;
  // The access method of DBD `dbd` as its DBD statement gives it ("HIDAM,OSAM", "GSAM,BSAM"),
  // terminated, in at most `size` bytes; its length, or -1 when no location has the DBD.
  virtual std::int32_t GetDbdAccess(const char* dbd, std::int32_t location, char* access, std::int32_t size) = 0;

 protected:
  ~IImsHierarchy() = default;
};
