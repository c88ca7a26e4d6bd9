/*
 * Stores item names in the context and copies them back out. The setters hand two callbacks to the
 * shared shapes: prepareNames runs first under the lock and measures the names, then storeName's
 * operation copies them one by one. The getters take no lock and go through namesExist before
 * copyName reads a stored entry.
 */
#include "context/builders/item_names.h"

#include <algorithm>
#include <cstring>

#include "context/builders/item_attributes.h"

namespace {

// Under the lock, before any index is tested: a NULL entry is refused, then
// namesSet goes to 1 and the family's array exists. Gives the length that
// every copy made by this call is sized for.
int prepareNames(const ApiCall &call, const NameSetters &f, int count, const char *const *names,
                 size_t *longest) {
  *longest = 0;
  for (int k = 0; k < count; ++k) {
    if (names[k] == nullptr) {
      return call.error(-517, "ERROR: Parameter %s[%d] passed to %s() is NULL.\n", f.setter.valueParam, k,
                        call.fn);
    }
    *longest = std::max(*longest, std::strlen(names[k]));
  }
  ZV_context *zc = call.zc;
  // This happens before the index checks, so a call that then fails on a bad index still leaves
  // namesSet at 1 and the array in place.
  zc->namesSet = 1;
  ensureItemArray(zc, &(zc->*f.names), f.setter.items);
  return 0;
}

// The length is captured by reference because this operation is built before prepareNames has
// measured anything; a copy would stay 0.
auto storeName(const NameSetters &f, const size_t &longest) {
  return [&f, &longest](const ApiCall &call, int i, int, const char *name) {
    char *&copy = (call.zc->*f.names)[i];
    // Each copy gets the room of the longest name: for "x" and "flow" both take 5 characters,
    // though only 2 are written for "x".
    allocChars(call.zc, &copy, longest + 1);
    std::memcpy(copy, name, std::strlen(name) + 1);
    return 0;
  };
}

// Copies the stored name of item i into a buffer of bufferSize characters.
int copyName(const ApiCall &call, const NameGetters &f, int i, int position, int bufferSize, char *buffer) {
  if (buffer == nullptr) {
    return call.error(-517, "ERROR: Parameter %s[%d] passed to %s() is NULL.\n", f.getter.valueParam, position,
                      call.fn);
  }
  const char *stored = (call.zc->*f.names)[i];
  const char *name = stored != nullptr ? stored : "";
  const size_t length = std::strlen(name);
  // The sign is tested before the cast, which would turn a negative size into a huge one. The
  // terminator needs room too: "flow" fits in 5 characters but not in 4.
  if (bufferSize <= 0 || length >= static_cast<size_t>(bufferSize)) {
    return call.error(-526, "ERROR: Length of %s name %s is greater than buffer size %d\n", f.noun, name,
                      bufferSize);
  }
  std::memcpy(buffer, name, length + 1);
  return 0;
}

bool namesExist(const ZV_context *zc, const NameGetters &f) { return zc->namesSet != 0 && zc->*f.names != nullptr; }

}  // namespace

int setNames(const NameSetters &f, ZV_context *zc, int count, const int *indices, const char *const *names,
             Locking locking) {
  size_t longest = 0;
  return setItems(
      f.setter, zc, count, indices, names, storeName(f, longest),
      [&](const ApiCall &call) { return prepareNames(call, f, count, names, &longest); }, locking);
}

int setName(const NameSetters &f, ZV_context *zc, int index, const char *name) {
  size_t longest = 0;
  return setItem(f.setter, zc, index, name, storeName(f, longest),
                 [&](const ApiCall &call) { return prepareNames(call, f, 1, &name, &longest); });
}

int setAllNames(const NameSetters &f, ZV_context *zc, const char *const *names) {
  return setAllItems(f.setter, zc, [&](int n, const int *idx) { return setNames(f, zc, n, idx, names); });
}

int getNames(const NameGetters &f, ZV_context *zc, int count, const int *indices, int bufferSize,
             char *const *buffers) {
  const GetterFamily &g = f.getter;
  if (int rc = enterGetter(zc, g, g.listName, g.reportName)) return rc;
  const ApiCall call{zc, g.reportName, CallKind::Query};
  // A zero count succeeds here, before the pointers are looked at, so they may be null.
  if (count == 0) return 0;
  if (count < 0) return call.error(-526, f.negativeCount, call.fn);
  if (int rc = call.countWithin(count, g.items)) return rc;
  if (int rc = call.notNull(indices, indexParam(g.items))) return rc;
  if (int rc = call.notNull(buffers, g.valueParam)) return rc;
  // Without any stored names the call succeeds with the buffers untouched and the indices
  // unchecked.
  if (!namesExist(zc, f)) return 0;
  for (int k = 0; k < count; ++k) {
    if (int rc = call.index(g.items, indices[k])) return rc;
    // An error stops the loop, but buffers filled for earlier positions keep their names.
    if (int rc = copyName(call, f, indices[k], k, bufferSize, buffers[k])) return rc;
  }
  return 0;
}

int getName(const NameGetters &f, ZV_context *zc, int index, int bufferSize, char *buffer) {
  const GetterFamily &g = f.getter;
  if (int rc = enterGetter(zc, g, g.listName, g.reportName)) return rc;
  const ApiCall call{zc, g.reportName, CallKind::Query};
  if (int rc = call.countWithin(1, g.items)) return rc;
  if (!namesExist(zc, f)) return 0;
  if (int rc = call.index(g.items, index)) return rc;
  return copyName(call, f, index, 0, bufferSize, buffer);
}

int getAllNames(const NameGetters &f, ZV_context *zc, int bufferSize, char *const *buffers) {
  // getNames repeats the entry checks under the list form's names.
  return getAllItems(f.getter, zc,
                     [&](int n, const int *idx) { return getNames(f, zc, n, idx, bufferSize, buffers); });
}
