// row_cursor.h - the read-ahead cursor both catalog stores walk their files with.
//
// A store provides AddCursor/DropCursor (it detaches its cursors when it closes),
// AddHolder/DropHolder and HoldSnapshot (one snapshot for every walking cursor), Writes (a
// count of its own writes) and NextEntries/NextObjects (the next batch after a position).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalog_store.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace imsrt::store {

// One row read ahead by a cursor: its key (member name), its sequence number in the member
// (object records only) and the record.
struct CursorRow {
  std::string key;
  std::int64_t seq = 0;
  Record record;
};

// Walks keyed records or object records in key (member, sequence) order. Rows are read
// ahead in batches, all in one snapshot of the database (see HoldSnapshot), so that a walk
// shows the catalog as it was when it began, never part before and part after another
// program's change. When this connection has written since a batch was read, the cursor
// reads again after the last row it returned, so writes of the same conversation between
// steps are seen.
template <class Store>
class BatchCursor final : public Cursor {
 public:
  static constexpr std::size_t kFirstBatch = 16;
  static constexpr std::size_t kLargestBatch = 2048;

  BatchCursor(Store& location, File file, bool objects, std::string fromKey)
      : location_(&location), file_(file), objects_(objects), key_(std::move(fromKey)) {
    location_->AddCursor(this);
  }
  ~BatchCursor() override {
    if (location_ == nullptr) return;
    Finish();
    location_->DropCursor(this);
  }
  BatchCursor(const BatchCursor&) = delete;
  BatchCursor& operator=(const BatchCursor&) = delete;

  // The location is closing: the cursor answers nothing more.
  void Detach() {
    location_ = nullptr;
    holding_ = false;
  }

  const Record* Step(Error* error) override {
    if (error != nullptr) error->Clear();
    if (location_ == nullptr) {
      if (error != nullptr) *error = Error{status::kSequence, "the catalog was closed while it was being read"};
      return nullptr;
    }
    if (done_) return nullptr;
    const bool fresh = writes_ == location_->Writes();
    if (next_ == rows_.size() || !fresh) {
      if (fresh && next_ > 0 && lastBatch_) {
        Finish();
        return nullptr;
      }
      if (!Fill(error)) return nullptr;
    }
    return &rows_[next_++].record;
  }

 private:
  // At the end, or on failure, the cursor no longer needs the snapshot.
  void Finish() {
    done_ = true;
    if (holding_) {
      holding_ = false;
      location_->DropHolder();
    }
  }

  // Reads the next batch after the last row returned; false at the end or on failure.
  bool Fill(Error* error) {
    if (next_ > 0) {
      // Go on after the last row returned.
      started_ = true;
      key_ = rows_[next_ - 1].key;
      seq_ = rows_[next_ - 1].seq;
    }
    rows_.clear();
    next_ = 0;
    Error failure;
    if (!holding_) {
      holding_ = true;
      location_->AddHolder();
    }
    bool read = location_->HoldSnapshot(&failure);
    writes_ = location_->Writes();
    if (read)
      read = objects_ ? location_->NextObjects(file_, key_, seq_, !started_, batch_, rows_, &failure)
                      : location_->NextEntries(file_, key_, !started_, batch_, rows_, &failure);
    if (!read) {
      rows_.clear();
      if (error != nullptr) *error = failure;
      Finish();
      return false;
    }
    lastBatch_ = rows_.size() < batch_;
    batch_ = std::min(batch_ * 2, kLargestBatch);
    if (rows_.empty()) {
      Finish();
      return false;
    }
    return true;
  }

  Store* location_;
  File file_;
  bool objects_;
  std::string key_;
  std::int64_t seq_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool holding_ = false;
  std::vector<CursorRow> rows_;
  std::size_t next_ = 0;
  std::size_t batch_ = kFirstBatch;
  bool lastBatch_ = false;
  std::uint64_t writes_ = 0;
};


}  // namespace imsrt::store
