// catalog_writer.cpp - puts generated objects into a catalog location in one transaction.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/gen/catalog_writer.h"

namespace imsrt::gen {

bool StoreObjects(store::Location& location, const GenResult& result, store::Error* error) {
  if (result.returnCode >= 8) {
    if (error) *error = {store::status::kBadRequest, "the source has errors; nothing was generated"};
    return false;
  }
  store::Error local;
  store::Error* e = error ? error : &local;
  if (!location.Begin(e)) return false;
  for (const auto& object : result.objects) {
    if (!location.CreateFile(object.file, e) ||
        !location.PutObject(object.file, object.member, object.objects, e)) {
      location.Rollback();
      return false;
    }
  }
  return location.Commit(e);
}

}  // namespace imsrt::gen
