/*
 * Reads a CBF text file line by line into a CbfData record and checks it for consistency. cbfRead
 * opens the file, clears the record and runs a CbfParser, whose run() loop reads a keyword and
 * hands the lines after it to the matching section routine. Lists go through entries(), which
 * picks the parse and valid overloads by element type. Index checks use the sizes read so far, so
 * VAR, CON, PSDVAR and PSDCON must come before the sections that refer to them. At the end of the
 * file all references are checked once more, and a failure anywhere leaves the record empty.
 */
#include "io/cbf_reader.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <new>

#include "io/cbf_lines.h"
#include "testing/alloc_failure.h"

namespace {

bool below(int64_t v, int64_t limit) { return v >= 0 && v < limit; }

// Index checks of the coordinate entries against the counts of `d`.
bool psdVarCell(const CbfData &d, int32_t j, int32_t row, int32_t col) {
  // The matrix index must pass before it is used to look up the order on the next line. A matrix
  // of order 0 has no valid cell.
  if (!below(j, static_cast<int64_t>(d.psdVarOrders.size()))) return false;
  return below(row, d.psdVarOrders[j]) && below(col, d.psdVarOrders[j]);
}
bool psdConCell(const CbfData &d, int32_t i, int32_t row, int32_t col) {
  if (!below(i, static_cast<int64_t>(d.psdConOrders.size()))) return false;
  return below(row, d.psdConOrders[i]) && below(col, d.psdConOrders[i]);
}
bool valid(const CbfData &d, const CbfObjFEntry &e) { return psdVarCell(d, e.psd, e.row, e.col); }
bool valid(const CbfData &d, const CbfObjAEntry &e) { return below(e.var, d.n); }
bool valid(const CbfData &d, const CbfFEntry &e) { return below(e.con, d.m) && psdVarCell(d, e.psd, e.row, e.col); }
bool valid(const CbfData &d, const CbfAEntry &e) { return below(e.con, d.m) && below(e.var, d.n); }
bool valid(const CbfData &d, const CbfBEntry &e) { return below(e.con, d.m); }
bool valid(const CbfData &d, const CbfHEntry &e) { return below(e.var, d.n) && psdConCell(d, e.psd, e.row, e.col); }
bool valid(const CbfData &d, const CbfDEntry &e) { return psdConCell(d, e.psd, e.row, e.col); }
// INT lists variables, PSDVAR and PSDCON list matrix orders.
bool valid(const CbfData &d, int64_t intVar) { return below(intVar, d.n); }
// Order 0 is accepted and declares an empty matrix; it still takes up an index in the list.
bool valid(const CbfData &, int32_t order) { return order >= 0; }

// Field parsers of one entry line, in file order.
bool parse(CbfFields &f, CbfObjFEntry *e) {
  // The && chain evaluates left to right, so its order is the column order of the line; swapping
  // operands would read values into the wrong fields.
  return f.int32(&e->psd) && f.int32(&e->row) && f.int32(&e->col) && f.real(&e->value);
}
bool parse(CbfFields &f, CbfObjAEntry *e) { return f.int64(&e->var) && f.real(&e->value); }
bool parse(CbfFields &f, CbfFEntry *e) {
  return f.int64(&e->con) && f.int32(&e->psd) && f.int32(&e->row) && f.int32(&e->col) && f.real(&e->value);
}
bool parse(CbfFields &f, CbfAEntry *e) { return f.int64(&e->con) && f.int64(&e->var) && f.real(&e->value); }
bool parse(CbfFields &f, CbfBEntry *e) { return f.int64(&e->con) && f.real(&e->value); }
bool parse(CbfFields &f, CbfHEntry *e) {
  // Here the variable index stands between the matrix index and the cell, unlike FCOORD, where the
  // row index comes first.
  return f.int32(&e->psd) && f.int64(&e->var) && f.int32(&e->row) && f.int32(&e->col) && f.real(&e->value);
}
bool parse(CbfFields &f, CbfDEntry *e) {
  return f.int32(&e->psd) && f.int32(&e->row) && f.int32(&e->col) && f.real(&e->value);
}
bool parse(CbfFields &f, int64_t *intVar) { return f.int64(intVar); }
bool parse(CbfFields &f, int32_t *order) { return f.int32(order); }

// A list sized from the file, through the allocation-failure hook.
template <typename T>
void resizeList(std::vector<T> *list, int64_t count) {
  // Throws the same exception a real shortage would, so both take the catch in cbfRead.
  if (allocationShouldFail()) throw std::bad_alloc();
  // assign drops earlier contents, so a section that appears twice keeps only its last list.
  list->assign(static_cast<size_t>(count), T{});
}

// Members a cone block may have; false with the message when it may not.
bool coneSizeFits(std::string_view name, CbfConeKind kind, int64_t size) {
  // Stays null while the size is acceptable. The planner relies on these minimums: it multiplies
  // members 0 and 1 of a QR block and gives an exponential cone only its first variable. A QR
  // block of size 1 is refused with "at least 2".
  const char *need = nullptr;
  if ((kind == CBF_CONE_EXP || kind == CBF_CONE_EXP_DUAL) && size != 3) need = "exactly 3";
  if (kind == CBF_CONE_QUAD && size < 1) need = "at least 1";
  if (kind == CBF_CONE_ROTATED && size < 2) need = "at least 2";
  if (need == nullptr) return true;
  std::printf("A cone of kind %.*s must have %s members, not %" PRId64 ".\n", static_cast<int>(name.size()),
              name.data(), need, size);
  return false;
}

class CbfParser {
 public:
  CbfParser(FILE *file, int64_t fileSize, CbfData &data) : lines_(file), fileSize_(fileSize), d_(data) {}
  bool run();
  int64_t lineNumber() const { return lines_.number(); }

 private:
  // The next line that is not a comment; false at the end of the file or
  // for a refused line.
  bool nextLine();
  bool dataLine() { return nextLine(); }
  bool plausible(int64_t count) const;
  bool count(int64_t *c);
  bool section(std::string_view keyword, bool *known);
  bool version();
  bool sense();
  bool blocks(int64_t *total, std::vector<CbfBlock> *list);
  bool objConstant();
  // A count line, then one entry per line; INT64_MAX or INT32_MAX bounds
  // the count by its width.
  template <typename Entry>
  bool entries(std::vector<Entry> *list, int64_t maxCount = INT64_MAX);
  bool referencesValid() const;

  CbfLineSource lines_;
  // nextLine() returns false both at the end of the file and for an overlong line; this flag lets
  // run() tell a normal end from a failure.
  bool tooLong_ = false;
  int64_t fileSize_;
  CbfData &d_;
};

bool CbfParser::nextLine() {
  for (;;) {
    const CbfLineSource::Result r = lines_.next();
    if (r == CbfLineSource::END) return false;
    if (r == CbfLineSource::TOO_LONG) {
      std::printf("Line %" PRId64 " is longer than %zu characters.\n", lines_.number(), CBF_MAX_LINE_LENGTH);
      tooLong_ = true;
      return false;
    }
    // Only a # in the very first column marks a comment. Empty lines are returned to the caller:
    // run() skips them between sections.
    if (lines_.line().empty() || lines_.line()[0] != '#') return true;
  }
}

// A count of lines to follow cannot exceed the file's size.
bool CbfParser::plausible(int64_t count) const {
  // Each counted entry needs a line of at least one byte, so a 100-byte file cannot hold 101
  // entries. Checking this before the list is sized keeps a short file from requesting a huge
  // allocation.
  if (count <= fileSize_) return true;
  std::printf("Count %" PRId64 " is larger than the file can hold.\n", count);
  return false;
}

bool CbfParser::count(int64_t *c) {
  if (!dataLine()) return false;
  CbfFields f(lines_.line());
  // The sign is tested before plausible(), which only looks at the upper end.
  return f.int64(c) && *c >= 0 && plausible(*c);
}

bool CbfParser::run() {
  d_.objSense = CBF_SENSE_NONE;
  for (;;) {
    // The file may end only here, between sections; running out of lines inside a section makes
    // that section fail.
    if (!nextLine()) {
      if (tooLong_) return false;
      if (d_.objSense == CBF_SENSE_NONE) {
        std::printf("Keyword OBJSENSE is missing.\n");
        return false;
      }
      return referencesValid();
    }
    CbfFields f(lines_.line());
    std::string_view keyword;
    if (!f.token(&keyword)) continue;
    // Until a nonzero version is stored, VER is the only keyword accepted. Afterwards VER is
    // unknown to section() and is refused like any other unrecognized word.
    if (d_.version == 0) {
      if (keyword != "VER") {
        std::printf("First keyword should be VER.\n");
        return false;
      }
      if (!version()) return false;
      continue;
    }
    bool known = false;
    // section() returns false for an unknown keyword and for a bad body alike, so known is looked
    // at first to choose the message.
    const bool ok = section(keyword, &known);
    if (!known) {
      std::printf("Keyword %.*s not recognized!\n", static_cast<int>(keyword.size()), keyword.data());
      return false;
    }
    if (!ok) return false;
  }
}

bool CbfParser::section(std::string_view k, bool *known) {
  *known = true;
  if (k == "OBJSENSE") return sense();
  if (k == "CON") return blocks(&d_.m, &d_.conBlocks);
  if (k == "VAR") return blocks(&d_.n, &d_.varBlocks);
  if (k == "INT") return entries(&d_.intVars);
  // Matrix entries hold their matrix index in 32 bits, so a longer list could not be addressed in
  // full.
  if (k == "PSDCON") return entries(&d_.psdConOrders, INT32_MAX);
  if (k == "PSDVAR") return entries(&d_.psdVarOrders, INT32_MAX);
  if (k == "OBJFCOORD") return entries(&d_.objF);
  if (k == "OBJACOORD") return entries(&d_.objA);
  if (k == "OBJBCOORD") return objConstant();
  if (k == "FCOORD") return entries(&d_.f);
  if (k == "ACOORD") return entries(&d_.a);
  if (k == "BCOORD") return entries(&d_.b);
  if (k == "HCOORD") return entries(&d_.h);
  if (k == "DCOORD") return entries(&d_.d);
  *known = false;
  return false;
}

// Version 0 leaves the record waiting for VER again; negative versions are
// refused like those from 3 on.
bool CbfParser::version() {
  if (!dataLine()) return false;
  CbfFields f(lines_.line());
  int32_t v = 0;
  if (!f.int32(&v)) return false;
  if (v < 0 || v >= 3) {
    std::printf("The version of the file format is not support.\n");
    return false;
  }
  d_.version = v;
  return true;
}

bool CbfParser::sense() {
  if (!dataLine()) return false;
  CbfFields f(lines_.line());
  std::string_view name;
  return f.token(&name) && cbfSenseFromName(name, &d_.objSense);
}

bool CbfParser::blocks(int64_t *total, std::vector<CbfBlock> *list) {
  if (!dataLine()) return false;
  CbfFields header(lines_.line());
  int64_t declared = 0;
  int64_t k = 0;
  // The header gives the sum of the block sizes first, then the number of blocks. Only the second
  // is held against the file size, because one short line can declare a block of many members.
  if (!header.int64(&declared) || !header.int64(&k) || k < 0 || !plausible(k)) return false;
  *total = 0;
  resizeList(list, k);
  int64_t sum = 0;
  for (CbfBlock &block : *list) {
    if (!dataLine()) return false;
    CbfFields f(lines_.line());
    std::string_view name;
    if (!f.token(&name) || !cbfConeKindFromName(name, &block.kind)) return false;
    if (!f.int64(&block.size) || block.size < 0) return false;
    if (!coneSizeFits(name, block.kind, block.size)) return false;
    // Tested before adding, since signed overflow is undefined: with sum at INT64_MAX - 1, a block
    // of size 2 is refused.
    if (block.size > INT64_MAX - sum) {
      std::printf("The block sizes add up to more than %" PRId64 ".\n", INT64_MAX);
      return false;
    }
    sum += block.size;
  }
  // A header of "5 2" fits blocks of sizes 3 and 2. The planner sizes its row arrays by the total
  // but walks them by block sizes, so a mismatch would send it out of bounds.
  if (sum != declared) return false;
  *total = declared;
  return true;
}

bool CbfParser::objConstant() {
  if (!dataLine()) return false;
  CbfFields f(lines_.line());
  return f.real(&d_.objConstant);
}

template <typename Entry>
bool CbfParser::entries(std::vector<Entry> *list, int64_t maxCount) {
  int64_t c = 0;
  if (!count(&c) || c > maxCount) return false;
  resizeList(list, c);
  for (Entry &e : *list) {
    if (!dataLine()) return false;
    CbfFields f(lines_.line());
    // Parsing comes first because valid() reads the fields it fills. One bad entry fails the whole
    // section.
    if (!parse(f, &e) || !valid(d_, e)) return false;
  }
  return true;
}

// A section read again replaces the sizes that earlier lists were checked
// against; every list must still fit the sizes declared last.
bool CbfParser::referencesValid() const {
  // Catches a case entries() cannot: an ACOORD entry for variable 7 passes while n is 10, then a
  // second VAR section lowers n to 5. The PSD order lists are left out because they refer to no
  // other section.
  auto fits = [this](const auto &list) {
    for (const auto &e : list) {
      if (!valid(d_, e)) return false;
    }
    return true;
  };
  const struct {
    const char *name;
    bool ok;
  } checks[] = {{"INT", fits(d_.intVars)}, {"OBJFCOORD", fits(d_.objF)}, {"OBJACOORD", fits(d_.objA)},
                {"FCOORD", fits(d_.f)}, {"ACOORD", fits(d_.a)},       {"BCOORD", fits(d_.b)},
                {"HCOORD", fits(d_.h)}, {"DCOORD", fits(d_.d)}};
  for (const auto &c : checks) {
    if (!c.ok) {
      std::printf("Section %s refers to an index outside the sizes declared last.\n", c.name);
      return false;
    }
  }
  return true;
}

// Size of a regular file; other files get no limit from it.
int64_t fileSizeOf(FILE *file) {
  struct stat st {};
  // With INT64_MAX, as for a pipe, plausible() lets every count through.
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return INT64_MAX;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace

// Matches the whole name, case included, so EXP and EXP* stay distinct. On false, *kind is left
// unchanged.
bool cbfConeKindFromName(std::string_view name, CbfConeKind *kind) {
  static const struct {
    const char *name;
    CbfConeKind kind;
  } kNames[] = {{"F", CBF_CONE_FREE}, {"L+", CBF_CONE_NONNEG}, {"L-", CBF_CONE_NONPOS},   {"L=", CBF_CONE_ZERO},
                {"Q", CBF_CONE_QUAD}, {"QR", CBF_CONE_ROTATED}, {"EXP", CBF_CONE_EXP}, {"EXP*", CBF_CONE_EXP_DUAL}};
  for (const auto &entry : kNames) {
    if (name == entry.name) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

bool cbfSenseFromName(std::string_view name, int32_t *sense) {
  if (name == "MIN") {
    *sense = CBF_SENSE_MIN;
  } else if (name == "MAX") {
    *sense = CBF_SENSE_MAX;
  } else {
    return false;
  }
  return true;
}

// Assigning a fresh record resets every field. cbfRead uses it both before parsing and after a
// failure.
int cbfFree(CbfData *data) {
  *data = CbfData{};
  return 0;
}

// Returns 0 on success and 1 on failure. If the file cannot be opened, *data keeps its old
// contents; once it is open, they are discarded even when parsing then fails.
int cbfRead(const char *path, CbfData *data) {
  FILE *file = std::fopen(path, "r");
  if (file == nullptr) return 1;
  cbfFree(data);
  CbfParser parser(file, fileSizeOf(file), *data);
  bool ok = false;
  // Catching here keeps the exception from skipping fclose, and turns a failed allocation into an
  // ordinary read failure that reports the line reached.
  try {
    ok = parser.run();
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  std::fclose(file);
  if (ok) return 0;
  std::printf("Failed to parse line: %lli\n", static_cast<long long>(parser.lineNumber()));
  cbfFree(data);
  return 1;
}

const ProblemReaderEntry cbfReaderEntry{"cbf", cbfRead, cbfFree};
