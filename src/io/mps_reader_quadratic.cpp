// The quadratic sections of an MPS file: QUADOBJ and QMATRIX for the
// objective, the QCMATRIX blocks for constraint rows.
#include <climits>

#include "context/builders/builder_entries.h"
#include "io/mps_reader_state.h"

namespace {

// The terms of the quadratic entries read, with the constraint of each.
struct QuadraticTerms {
  explicit QuadraticTerms(ZV_context *zc) : cons(zc), vars1(zc), vars2(zc), coefs(zc) {}
  // Filled only by readQcMatrix; objective terms leave it empty.
  MpsBuffer<int32_t> cons;
  MpsBuffer<int32_t> vars1;
  MpsBuffer<int32_t> vars2;
  MpsBuffer<double> coefs;
  // Counted from vars1, so every entry must be pushed to the other buffers in use as well.
  int64_t size() const { return vars1.size(); }
};

}  // namespace

// New column names only get pending indices here, so the caller must run addPendingVars before it
// hands the terms to a builder.
int MpsReader::quadraticEntry(const char *line, int32_t *first, int32_t *second, double *value) {
  const MpsFields f(line);
  if (f.count < 3) return failLine("Quadratic entry without two columns and a value");
  // The number is parsed before the names are looked up, so a bad value enters no new column.
  if (int rc = number(f[2], value)) return rc;
  *first = findOrPendVar(f[0]);
  *second = findOrPendVar(f[1]);
  return *first < 0 || *second < 0 ? failLine("Too many columns") : 0;
}

int MpsReader::readObjQuadratic(MpsSection section, bool halveAll) {
  if (!sections_[section].present) return 0;
  QuadraticTerms terms(zc_);
  const int rc = forEachDataLine(section, [&](const char *line) {
    int32_t i = 0, j = 0;
    double q = 0.0;
    if (int erc = quadraticEntry(line, &i, &j, &q)) return erc;
    terms.vars1.push(i);
    terms.vars2.push(j);
    // The entries describe Q in 0.5 x'Qx. Without halveAll one triangle is listed: a diagonal 4
    // becomes 2 x_i^2, and an off-diagonal 3 stands for both halves and stays 3. With halveAll
    // both (i, j) and (j, i) are listed, and two entries of 3 add up to 1.5 + 1.5 = 3.
    terms.coefs.push(halveAll || i == j ? 0.5 * q : q);
    return 0;
  });
  if (rc != 0) return rc;
  if (int arc = addPendingVars()) return arc;
  const int qrc =
      addObjQuadraticStruct(zc_, terms.size(), terms.vars1.data(), terms.vars2.data(), terms.coefs.data(), Locking::Held);
  return qrc != 0 ? builderFailure(qrc) : 0;
}

// The blocks stand one after the other from the first QCMATRIX header on; a
// row name that ROWS did not declare makes a new free constraint.
int MpsReader::readQcMatrix() {
  const MpsSectionMark &mark = sections_[MPS_QCMATRIX];
  if (!mark.present) return 0;
  if (!file_.seek(mark.offset, mark.firstLine)) return lineFailure(MpsLineReader::Status::ReadError);
  QuadraticTerms terms(zc_);
  MpsBuffer<int64_t> blockEnds(zc_);
  MpsLineReader::Status status = nextSignificantLine();
  while (status == MpsLineReader::Status::Line) {
    const MpsFields header(file_.text());
    // The current line is already a header here: the first one from the seek, later ones from the
    // inner loop, which stops on the header it has read.
    if (mpsLineKind(file_.text()) != MpsLineKind::Header || header[0] != "QCMATRIX") break;
    if (header.count < 2) return failLine("QCMATRIX without a row name");
    int32_t row = rows_.lookup(header[1]);
    if (row < 0) {
      if (m_ + pendingCons_ == INT_MAX) return failLine("Too many rows");
      // With m_ = 3 the first unknown row gets index 3 and the next one 4. Entering the name lets
      // a later block with the same name find the same row.
      row = m_ + pendingCons_++;
      rows_.insert(header[1], row);
    }
    for (;;) {
      status = nextSignificantLine();
      if (status != MpsLineReader::Status::Line || mpsLineKind(file_.text()) == MpsLineKind::Header) break;
      int32_t i = 0, j = 0;
      double q = 0.0;
      if (int erc = quadraticEntry(file_.text(), &i, &j, &q)) return erc;
      terms.cons.push(row);
      terms.vars1.push(i);
      terms.vars2.push(j);
      terms.coefs.push(q);
    }
    // Running totals: ends 2 and 5 mean that the second block holds the 3 terms from position 2
    // on.
    blockEnds.push(terms.size());
  }
  if (status != MpsLineReader::Status::Line && status != MpsLineReader::Status::End) return lineFailure(status);

  // The new rows and columns must be in the model before the terms that refer to their indices are
  // added.
  if (pendingCons_ > 0) {
    if (int crc = addConstraints(zc_, pendingCons_, nullptr, Locking::Held)) return builderFailure(crc);
  }
  if (int arc = addPendingVars()) return arc;
  int failed = 0;
  int64_t start = 0;
  for (int64_t b = 0; b < blockEnds.size(); ++b) {
    const int64_t end = blockEnds[b];
    const int qrc = addConQuadraticStruct(zc_, end - start, terms.cons.data() + start, terms.vars1.data() + start,
                                          terms.vars2.data() + start, terms.coefs.data() + start, Locking::Held);
    if (qrc == -503) return qrc;
    // A failing block does not stop the ones after it; the pass reports 16 at the end. Only -503
    // returns at once.
    if (qrc != 0) failed = qrc;
    start = end;
  }
  return failed != 0 ? 16 : 0;
}
