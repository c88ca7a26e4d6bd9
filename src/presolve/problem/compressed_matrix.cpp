/*
 * Keeps a sparse matrix as lines that each own a stretch of slots, with spare room behind the
 * entries so that a line can grow in place. The entries of a line fill the slots from its start up
 * to its end, and its room reaches to the start of the next line; one extra line after the last
 * serves as sentinel. Minor indices ascend within a line, which the merges rely on. The editing
 * routines all go through one merge that refuses a result larger than the room, and growLines lays
 * the matrix out anew with more of it.
 */
#include "presolve/problem/compressed_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "context/alloc.h"
#include "context/scratch_array.h"

namespace {

uint64_t slots(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 1)); }

// The extra element is the sentinel. appendLines calls this on a filled block and needs the old
// lines to survive the enlargement.
void allocLines(ZV_context *zc, CompressedMatrix *m) {
  void *block = m->lines;
  allocBytes(zc, &block, sizeof(MatrixLine) * (static_cast<uint64_t>(m->nMajor) + 1));
  m->lines = static_cast<MatrixLine *>(block);
}

void allocSlots(ZV_context *zc, CompressedMatrix *m, int64_t capacity) {
  m->capacity = capacity;
  allocDoubles(zc, &m->values, slots(capacity));
  allocInts(zc, &m->minor, slots(capacity));
}

// An empty matrix of the shape with capacity for `count` entries and every
// line at slot 0.
CompressedMatrix *newEmpty(ZV_context *zc, int32_t nMajor, int32_t nMinor, int64_t count, double growth,
                           int32_t spare) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(CompressedMatrix));
  auto *m = static_cast<CompressedMatrix *>(block);
  m->nMajor = std::max(nMajor, 0);
  m->nMinor = std::max(nMinor, 0);
  m->growth = growth;
  m->spare = spare;
  try {
    allocLines(zc, m);
    // Covers the sum of lineRoom over the lines: 3 lines, spare 2, growth 1.5 and 10 entries give
    // 21 slots, while lines of 5, 5 and 0 entries take 9 + 9 + 2 = 20.
    const auto capacity =
        static_cast<int64_t>(static_cast<double>(m->nMajor) * spare + growth * static_cast<double>(count));
    allocSlots(zc, m, std::max<int64_t>(capacity, 0));
  } catch (...) {
    freeCompressedMatrix(m);  // the block is zero-filled: what is not made yet is NULL
    throw;
  }
  return m;
}

// Places entries sorted by line into lines [first, nMajor) from slot f on:
// adjacent duplicates summed, lines without entries empty and without room,
// the sentinel at the end of the last line's room.
void placeEntries(CompressedMatrix *m, int32_t first, int64_t f, int64_t count, const double *values,
                  const int32_t *minor, const int32_t *major, const int32_t *mask) {
  MatrixLine *L = m->lines;
  int32_t line = first;
  L[line].start = L[line].end = f;
  bool open = false;  // the current line has received entries
  for (int64_t e = 0; e < count; ++e) {
    const int32_t k = minor[e], i = major[e];
    // Entries outside the shape, or belonging to a line already passed, are skipped.
    if (k < 0 || k >= m->nMinor || i < line || i >= m->nMajor) continue;
    if (mask != nullptr && mask[k] != 0) continue;
    if (i != line) {
      // The room follows from the entries actually placed. With growth 1.5 and spare 2, a line of
      // 4 entries starting at slot 0 puts the next start at slot 8.
      const int64_t next = open ? L[line].start + lineRoom(m, f - L[line].start) : f;
      L[line].end = f;
      for (int32_t j = line + 1; j <= i; ++j) L[j].start = L[j].end = next;
      f = next;
      line = i;
      open = false;
    }
    // Without values only the pattern is stored, with zeros in the value slots.
    const double v = values != nullptr ? values[e] : 0.0;
    if (f > L[line].start && m->minor[f - 1] == k) {
      m->values[f - 1] += v;
      continue;
    }
    if (f > L[line].start && m->minor[f - 1] > k) continue;  // out of order inside the line
    m->values[f] = v;
    m->minor[f] = k;
    ++f;
    open = true;
  }
  // Closes the last line that received entries by the same rule as in the loop; the lines after it
  // stay empty.
  const int64_t next = open ? L[line].start + lineRoom(m, f - L[line].start) : f;
  L[line].end = f;
  for (int32_t j = line + 1; j <= m->nMajor; ++j) L[j].start = L[j].end = next;
  m->nnz = 0;
  // Counted afresh, since skipped and summed entries make the input count unusable and appended
  // lines join older ones.
  for (int32_t j = 0; j < m->nMajor; ++j) m->nnz += lineLength(m, j);
}

// Writes the merge of line `line` with the sorted list back in place;
// rule(t, old) gives the value of the t-th list index.
template <typename Rule>
int64_t mergeLine(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t count, const int32_t *list, Rule rule) {
  MatrixLine &L = m->lines[line];
  const int64_t len = L.end - L.start;
  // The list must be ascending without repeats. Each list index adds at most one entry, so len +
  // count slots suffice; merging directly in the line could overwrite entries not read yet.
  Scratch<double> v(zc, len + count);
  Scratch<int32_t> idx(zc, len + count);
  int64_t p = L.start, n = 0;
  auto put = [&](int32_t k, double value) {
    // Zeros are not stored, so cancelled entries leave the pattern.
    if (value == 0.0) return;
    idx[n] = k;
    v[n] = value;
    ++n;
  };
  for (int32_t t = 0; t < count; ++t) {
    const int32_t k = list[t];
    while (p < L.end && m->minor[p] < k) {
      put(m->minor[p], m->values[p]);
      ++p;
    }
    // An index missing from the line enters the rule with 0, which is how new entries arise.
    double old = 0.0;
    if (p < L.end && m->minor[p] == k) old = m->values[p++];
    put(k, rule(t, old));
  }
  for (; p < L.end; ++p) put(m->minor[p], m->values[p]);
  // Tested before anything is written, so a refused merge leaves the line as it was. A line
  // starting at slot 10 with the next one at 14 cannot take 5 entries.
  if (L.start + n > m->lines[line + 1].start) return -1;
  std::copy(v.get(), v.get() + n, m->values + L.start);
  std::copy(idx.get(), idx.get() + n, m->minor + L.start);
  m->nnz += n - len;
  L.end = L.start + n;
  return n;
}

double dropBelow(double value, double tol) { return std::fabs(value) < tol ? 0.0 : value; }

}  // namespace

int64_t lineRoom(const CompressedMatrix *m, int64_t n) {
  if (m->nMajor == 0) return 0;
  return static_cast<int64_t>(static_cast<double>(n) * m->growth + m->spare);
}

CompressedMatrix *newCompressedMatrix(ZV_context *zc, int32_t nMajor, int32_t nMinor, int64_t nnz,
                                      const double *values, const int32_t *minor, double growth,
                                      const int32_t *major, int32_t spare, const int32_t *mask) {
  // Masked entries get no capacity. Out-of-range ones stay in the count although they are not
  // placed, which only leaves slack.
  int64_t count = nnz;
  if (mask != nullptr && minor != nullptr) {
    for (int64_t e = 0; e < nnz; ++e) {
      const bool inRange = minor[e] >= 0 && minor[e] < nMinor;
      count -= inRange && mask[minor[e]] != 0 ? 1 : 0;
    }
  }
  CompressedMatrix *m = newEmpty(zc, nMajor, nMinor, count, growth, spare);
  // Without a pattern the result is an empty matrix that has its capacity but no room assigned to
  // lines.
  if (minor == nullptr || major == nullptr || m->nMajor == 0) return m;
  placeEntries(m, 0, 0, nnz, values, minor, major, mask);
  return m;
}

void freeCompressedMatrix(CompressedMatrix *m) {
  if (m == nullptr) return;
  freeDoubles(&m->values);
  freeInts(&m->minor);
  void *lines = m->lines;
  freeBytes(&lines);
  void *block = m;
  freeBytes(&block);
}

CompressedMatrix *transposeCompressedMatrix(ZV_context *zc, const CompressedMatrix *src) {
  Scratch<int64_t> count(zc, std::max(src->nMinor, 0));  // before the matrix, which nothing else would free
  CompressedMatrix *t = newEmpty(zc, src->nMinor, src->nMajor, src->nnz, src->growth, src->spare);
  for (int32_t i = 0; i < src->nMajor; ++i) {
    for (int64_t p = src->lines[i].start; p < src->lines[i].end; ++p) ++count[src->minor[p]];
  }
  MatrixLine *L = t->lines;
  L[0].start = 0;
  for (int32_t k = 0; k < t->nMajor; ++k) {
    // The end starts at the line's start and serves as the write position while entries are
    // placed.
    L[k].end = L[k].start;
    L[k + 1].start = L[k].start + lineRoom(t, count[k]);
  }
  // Slots lost to truncation in lineRoom go to the last line's room.
  L[t->nMajor].start = L[t->nMajor].end = std::max(t->capacity, L[t->nMajor].start);
  // Walking the source lines in ascending order leaves every transposed line sorted without a
  // sort.
  for (int32_t i = 0; i < src->nMajor; ++i) {
    for (int64_t p = src->lines[i].start; p < src->lines[i].end; ++p) {
      const int64_t q = L[src->minor[p]].end++;
      t->minor[q] = i;
      t->values[q] = src->values[p];
    }
  }
  t->nnz = src->nnz;
  return t;
}

// The shape is that of a: missing lines of b read as empty and surplus ones are ignored. Origin
// becomes 0 for an entry from a, 1 from b, 2 from both, and -1 in unused slots. Lines {1, 4} and
// {4, 6} give 1, 4, 6 with origins 0, 2, 1.
CompressedMatrix *addCompressedMatrices(ZV_context *zc, const CompressedMatrix *a, const CompressedMatrix *b,
                                        int32_t **origin, int32_t spare, double growth) {
  // Visits the union of line i of a and b: (minor, value, origin).
  auto merge = [&](int32_t i, auto visit) {
    int64_t p = a->lines[i].start, q = i < b->nMajor ? b->lines[i].start : 0;
    const int64_t pe = a->lines[i].end, qe = i < b->nMajor ? b->lines[i].end : 0;
    while (p < pe || q < qe) {
      if (q >= qe || (p < pe && a->minor[p] < b->minor[q])) {
        visit(a->minor[p], a->values[p], 0);
        ++p;
      } else if (p >= pe || b->minor[q] < a->minor[p]) {
        visit(b->minor[q], b->values[q], 1);
        ++q;
      } else {
        // A sum of zero is kept, so the pattern is the full union and matches the count taken
        // beforehand.
        visit(a->minor[p], a->values[p] + b->values[q], 2);
        ++p;
        ++q;
      }
    }
  };
  // The first walk only counts, because the capacity must be known before the second one writes.
  int64_t total = 0;
  for (int32_t i = 0; i < a->nMajor; ++i) merge(i, [&](int32_t, double, int32_t) { ++total; });
  CompressedMatrix *s = newEmpty(zc, a->nMajor, a->nMinor, total, growth, spare);
  if (origin != nullptr) {
    freeInts(origin);
    allocInts(zc, origin, slots(s->capacity));
    std::fill(*origin, *origin + s->capacity, -1);
  }
  int64_t f = 0;
  for (int32_t i = 0; i < a->nMajor; ++i) {
    s->lines[i].start = f;
    int64_t n = 0;
    merge(i, [&](int32_t k, double v, int32_t from) {
      const int64_t slot = s->lines[i].start + n++;
      s->minor[slot] = k;
      s->values[slot] = v;
      if (origin != nullptr) (*origin)[slot] = from;
    });
    s->lines[i].end = s->lines[i].start + n;
    f = s->lines[i].start + lineRoom(s, n);
  }
  s->lines[s->nMajor].start = s->lines[s->nMajor].end = f;
  s->nnz = total;
  return s;
}

void appendLines(ZV_context *zc, CompressedMatrix *m, int32_t k, int64_t count, const double *values,
                 const int32_t *minor, const int32_t *major) {
  if (k <= 0) return;
  const int32_t first = m->nMajor;
  // New lines begin at the old sentinel, so existing lines and their room stay where they are. The
  // entries must be sorted by line, and major holds line numbers of the enlarged matrix.
  const int64_t f = m->lines[first].start;
  int64_t grow = 0, e = 0;
  int32_t last = first - 1;
  while (e < count) {
    int64_t g = e;
    while (g < count && major[g] == major[e]) ++g;
    grow += static_cast<int64_t>(static_cast<double>(g - e) * m->growth + m->spare);
    last = std::max(last, major[e]);
    e = g;
  }
  // Raised before the allocation, which takes its size from nMajor.
  m->nMajor += k;
  grow += static_cast<int64_t>(m->spare) * std::max(0, m->nMajor - 1 - last);
  allocLines(zc, m);
  allocSlots(zc, m, m->capacity + grow);
  placeEntries(m, first, f, count, values, minor, major, nullptr);
}

void growLines(ZV_context *zc, CompressedMatrix *m, const int32_t *extra) {
  Scratch<int64_t> room(zc, m->nMajor);
  int64_t total = 0;
  for (int32_t k = 0; k < m->nMajor; ++k) {
    const int64_t len = lineLength(m, k), want = extra != nullptr ? extra[k] : 0;
    // Room is the larger of the request and the growth rule. A line of 4 entries with 2 requested,
    // spare 1 and growth 1.5 gets 10 slots in all, 6 of them free.
    const auto byRule = static_cast<int64_t>(m->spare + static_cast<double>(len + want) * m->growth) - len;
    room[k] = std::max(want, byRule);
    total += len + room[k];
  }
  double *values = nullptr;
  int32_t *minor = nullptr;
  allocDoubles(zc, &values, slots(total));
  allocInts(zc, &minor, slots(total));
  int64_t f = 0;
  for (int32_t k = 0; k < m->nMajor; ++k) {
    MatrixLine &L = m->lines[k];
    std::copy(m->values + L.start, m->values + L.end, values + f);
    std::copy(m->minor + L.start, m->minor + L.end, minor + f);
    // The length has to be taken before start is overwritten.
    const int64_t len = L.end - L.start;
    L.start = f;
    L.end = f + len;
    f += len + room[k];
  }
  m->lines[m->nMajor].start = m->lines[m->nMajor].end = total;
  freeDoubles(&m->values);
  freeInts(&m->minor);
  m->values = values;
  m->minor = minor;
  m->capacity = total;
}

// The line gives up its slots as well as its entries. With entries in slots 10 to 13 and the next
// line at 16, it moves to 16, and the line before it gains the room; new entries then need
// growLines first.
void clearLine(CompressedMatrix *m, int32_t k) {
  m->nnz -= lineLength(m, k);
  m->lines[k].start = m->lines[k].end = m->lines[k + 1].start;
}

int32_t spareRoom(const CompressedMatrix *m, int32_t k) {
  return static_cast<int32_t>(m->lines[k + 1].start - m->lines[k].end);
}

// Needs ascending input. A missing key yields its insertion position, so the caller must compare
// the entry found there: key 6 in {2, 5, 9} gives 2, and an empty array gives 0.
int64_t binarySearchInt(int32_t key, const int32_t *a, int64_t n) {
  int64_t lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (a[mid] == key) return mid;
    if (a[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return hi + 1;
}

int64_t replaceEntryPair(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t a, int32_t b, double delta,
                         double tol) {
  // With equal indices the entry is just removed and delta plays no part.
  if (a == b) {
    return mergeLine(zc, m, line, 1, &a, [](int32_t, double) { return 0.0; });
  }
  // mergeLine expects the indices in ascending order.
  const int32_t list[2] = {std::min(a, b), std::max(a, b)};
  // Entry a disappears and b takes delta, being created if absent. With 2.0 at a, 1.0 at b and
  // delta 0.5, the line keeps 1.5 at b.
  return mergeLine(zc, m, line, 2, list,
                   [&](int32_t t, double old) { return list[t] == a ? 0.0 : dropBelow(old + delta, tol); });
}

int64_t addToEntry(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t a, double delta, double tol) {
  return mergeLine(zc, m, line, 1, &a, [&](int32_t, double old) { return dropBelow(old + delta, tol); });
}

// Subtracts the row scaled to a pivot of 1, times factor. Coefficients {2, 4} with the pivot first
// and factor 6 turn an old 5 at the second index into 5 - 2 * 6 = -7. The pivot coefficient must
// be nonzero and the indices ascending.
int64_t eliminateWithRow(ZV_context *zc, CompressedMatrix *m, int32_t line, int32_t pivotPos, int32_t count,
                         const int32_t *indices, double factor, double tol, const double *coefs) {
  return mergeLine(zc, m, line, count, indices, [&](int32_t t, double old) {
    // The pivot entry is set to zero outright, so no rounding residue can keep it in the line.
    return t == pivotPos ? 0.0 : dropBelow(old - (coefs[t] / coefs[pivotPos]) * factor, tol);
  });
}

// For n of zero or less the row has count 0 and null arrays.
SparseRow newSparseRow(ZV_context *zc, int32_t n) {
  SparseRow row{std::max(n, 0), nullptr, nullptr};
  if (n > 0) {
    allocInts(zc, &row.indices, static_cast<uint64_t>(n));
    allocDoubles(zc, &row.values, static_cast<uint64_t>(n));
  }
  return row;
}

void freeSparseRow(SparseRow *row) {
  if (row == nullptr) return;
  freeInts(&row->indices);
  freeDoubles(&row->values);
  row->count = 0;
}

// Copies the line in order, leaving out key and the masked indices. The arrays of out must already
// hold as many slots as entries are kept; its count is not consulted.
void fillSparseRowFromLine(ZV_context * /*zc*/, const CompressedMatrix *m, int32_t line, SparseRow *out,
                           const int32_t *mask, int32_t key) {
  int32_t n = 0;
  for (int64_t p = m->lines[line].start; p < m->lines[line].end; ++p) {
    const int32_t k = m->minor[p];
    if (k == key || (mask != nullptr && mask[k] != 0)) continue;
    out->indices[n] = k;
    out->values[n] = m->values[p];
    ++n;
  }
}
