// The pool's debug printers: its cuts one by one and its hash table bucket
// by bucket, each between banners, written to standard output in one piece.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "cuts/pool.h"

namespace {

constexpr char kContentBanner[] = "<=======================>\n";
constexpr char kTableBanner[] = "<==============================================>\n";
constexpr char kSeparator[] = "--------------------\n";
constexpr int32_t kNoId = -1;

void append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Appends the formatted text whole, however long (a bound of DBL_MAX in
// "%1.6f" takes more than 300 characters).
void append(std::string &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length) + 1);
    std::vsnprintf(&out[at], static_cast<size_t>(length) + 1, format, again);
    out.resize(at + static_cast<size_t>(length));
  }
  va_end(again);
}

// The items as "<item> " with the last as "<item>\n"; only the line end for
// none.
template <typename T>
void appendList(std::string &out, const char *format, const T *items, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    append(out, format, items[k]);
    out += k + 1 < count ? " " : "";
  }
  out += "\n";
}

void write(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void poolPrintContent(const CUTSpool *pool) {
  if (pool == nullptr) return;
  std::string out = kContentBanner;
  out += "===> POOL CONTENT <===\n";
  out += kContentBanner;
  for (int32_t id = 0; id < pool->numCuts; ++id) {
    const uint64_t key = pool->hashKey[id];
    const uint64_t bucket = pool->numBuckets > 0 ? key % static_cast<uint64_t>(pool->numBuckets) : 0;
    append(out, "CUT %d, SCOPE %d, HASHKEY %" PRIu64 ", hashTab id %" PRIu64 "\n", id, pool->scope[id], key, bucket);
    append(out, "Lower bound %1.6f, upper bound %1.6f\n", pool->lo[id], pool->up[id]);
    const int32_t nnz = poolGetCutNnz(pool, id);
    const int64_t start = nnz > 0 ? pool->rowStart[id] : 0;
    out += "Variable indices :";
    appendList(out, "%d", pool->colIndex + start, nnz);
    out += "Coefficients :";
    appendList(out, "%1.6f", pool->coef + start, nnz);
    out += kSeparator;
  }
  out += kContentBanner;
  write(out);
}

void poolPrintHashTable(const CUTSpool *pool) {
  if (pool == nullptr) return;
  std::string out = kTableBanner;
  out += "===============> HASHTABLE <===================\n";
  out += kTableBanner;
  for (int32_t b = 0; b < pool->numBuckets && pool->buckets != nullptr; ++b) {
    const CUTSpoolBucket &bucket = pool->buckets[b];
    if (bucket.id != kNoId) append(out, "%d ", bucket.id);
    for (int32_t node = bucket.firstNode; node != kNoId; node = pool->chain[node].next) {
      if (pool->chain[node].id != kNoId) append(out, "%d ", pool->chain[node].id);
    }
    out += "\n";
    out += kSeparator;
  }
  out += kTableBanner;
  write(out);
}
