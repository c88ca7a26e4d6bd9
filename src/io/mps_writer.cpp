// Writing the linear and quadratic parts of a model as an MPS file that the
// reader takes back: every number with 17 significant digits, names the
// reader keeps, and a line for every variable.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "io/mps_file_call.h"
#include "io/mps_text.h"
#include "io/mps_write_names.h"
#include "io/mps_write_rows.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Positions 0 .. count - 1 of terms ordered by their variable (stably):
// the terms of variable j are order[start[j] .. start[j + 1]).
struct TermsByVariable {
  TermsByVariable(ZV_context *zc, int32_t n, int64_t count, const int32_t *vars) : start(zc), order(zc) {
    start.resize(n + 1, 0);
    order.resize(count, 0);
    for (int64_t k = 0; k < count; ++k) ++start[vars[k] + 1];
    for (int32_t j = 0; j < n; ++j) start[j + 1] += start[j];
    MpsBuffer<int64_t> next(zc);
    next.resize(n, 0);
    for (int32_t j = 0; j < n; ++j) next[j] = start[j];
    for (int64_t k = 0; k < count; ++k) order[next[vars[k]]++] = k;
  }
  MpsBuffer<int64_t> start;
  MpsBuffer<int64_t> order;
};

// The model as the writer sees it, after the store was finalised.
struct ModelView {
  explicit ModelView(ZV_context *zc)
      : zc(zc), lin(zc->model->linear), quad(zc->model->quadratic), n(zc->app_n), m(zc->app_m) {
    nConTerms = m > 0 ? lin->nConTerms : 0;
    hasQuadratic = zc->model->hessState == LIST_FINALIZED && quad->nTerms > 0;
  }
  int64_t objQuadBegin() const { return hasQuadratic ? quad->objRange[0] : 0; }
  int64_t objQuadEnd() const { return hasQuadratic ? quad->objRange[1] : 0; }
  int64_t conQuadBegin(int32_t i) const { return hasQuadratic ? quad->conStarts[i] : 0; }
  int64_t conQuadEnd(int32_t i) const { return hasQuadratic ? quad->conStarts[i + 1] : 0; }

  ZV_context *zc;
  const LinearStore *lin;
  const QuadraticStore *quad;
  int32_t n;
  int32_t m;
  int64_t nConTerms = 0;
  bool hasQuadratic = false;
};

class MpsWriter {
 public:
  MpsWriter(ZV_context *zc, FILE *file)
      : zc_(zc),
        file_(file),
        model_(zc),
        vars_(zc, model_.n, zc->namesSet != 0 ? zc->app_xNames : nullptr, 'X', {}),
        cons_(zc, model_.m, zc->namesSet != 0 ? zc->app_cNames : nullptr, 'C', {"OBJ", "'MARKER'"}),
        appears_(zc) {
    appears_.resize(model_.n, 0);
  }

  void write(const char *modelName) {
    std::fprintf(file_, "*   PROBLEM IN MPS FORMAT\n");
    std::fprintf(file_, "NAME          %s\n", modelName);
    if (zc_->objGoal == 1) std::fprintf(file_, "OBJSENSE\n    MAX\n");
    const MpsRowPlans rows(zc_, model_.m);
    writeRows(rows);
    writeColumns();
    writeQuadratic();
    writeRhsAndRanges(rows);
    writeBounds();
    std::fprintf(file_, "ENDATA\n");
  }

 private:
  void entry(const char *first, const char *second, double value) {
    std::fprintf(file_, "    %-9s %-9s %.17g\n", first, second, value);
  }

  void writeRows(const MpsRowPlans &rows) {
    std::fprintf(file_, "ROWS\n N  OBJ\n");
    for (int32_t i = 0; i < model_.m; ++i) std::fprintf(file_, " %c  %s\n", rows[i].type, cons_[i]);
  }

  void writeColumns() {
    std::fprintf(file_, "COLUMNS\n");
    const LinearStore *lin = model_.lin;
    const TermsByVariable obj(zc_, model_.n, lin->nObjTerms, lin->objVars);
    const TermsByVariable con(zc_, model_.n, model_.nConTerms, lin->conCols);
    for (int32_t j = 0; j < model_.n; ++j) {
      for (int64_t p = obj.start[j]; p < obj.start[j + 1]; ++p) {
        entry(vars_[j], "OBJ", lin->objCoefs[obj.order[p]]);
        appears_[j] = 1;
      }
      for (int64_t p = con.start[j]; p < con.start[j + 1]; ++p) {
        const int64_t k = con.order[p];
        entry(vars_[j], cons_[lin->conRows[k]], lin->conCoefs[k]);
        appears_[j] = 1;
      }
    }
  }

  // The store holds a for a term a x_i x_j (i != j) and 2a for a x_i^2.
  // QUADOBJ lists one triangle of Q in 0.5 x'Qx: the stored value. A QCMATRIX
  // block lists all of the row's Q in x'Qx: a on the diagonal, a/2 twice off it.
  void writeQuadratic() {
    const QuadraticStore *q = model_.quad;
    auto quadEntry = [&](int64_t k, double value) {
      entry(vars_[q->vars1[k]], vars_[q->vars2[k]], value);
      appears_[q->vars1[k]] = appears_[q->vars2[k]] = 1;
    };
    if (model_.objQuadEnd() > model_.objQuadBegin()) {
      std::fprintf(file_, "QUADOBJ\n");
      for (int64_t k = model_.objQuadBegin(); k < model_.objQuadEnd(); ++k) quadEntry(k, q->coefs[k]);
    }
    for (int32_t i = 0; i < model_.m; ++i) {
      if (model_.conQuadEnd(i) == model_.conQuadBegin(i)) continue;
      std::fprintf(file_, "QCMATRIX %s\n", cons_[i]);
      for (int64_t k = model_.conQuadBegin(i); k < model_.conQuadEnd(i); ++k) {
        const double half = 0.5 * q->coefs[k];
        quadEntry(k, half);
        if (q->vars1[k] != q->vars2[k]) entry(vars_[q->vars2[k]], vars_[q->vars1[k]], half);
      }
    }
  }

  void writeRhsAndRanges(const MpsRowPlans &rows) {
    std::fprintf(file_, "RHS\n");
    const double constant = *zc_->model->cste;
    if (constant != 0.0) std::fprintf(file_, "    RHS       %-9s %.17g\n", "OBJ", -constant);
    for (int32_t i = 0; i < model_.m; ++i) std::fprintf(file_, "    RHS       %-9s %.17g\n", cons_[i], rows[i].rhs);
    std::fprintf(file_, "RANGES\n");
    for (int32_t i = 0; i < model_.m; ++i) {
      if (rows[i].ranged) std::fprintf(file_, "    RHS       %-9s %.17g\n", cons_[i], rows[i].range);
    }
  }

  void bound(const char *kind, int32_t j) { std::fprintf(file_, " %s BND       %s\n", kind, vars_[j]); }
  void bound(const char *kind, int32_t j, double value) {
    std::fprintf(file_, " %s BND       %-9s %.17g\n", kind, vars_[j], value);
  }

  void writeBounds() {
    std::fprintf(file_, "BOUNDS\n");
    for (int32_t j = 0; j < model_.n; ++j) {
      const double l = zc_->app_xLoBnds[j];
      const double u = zc_->app_xUpBnds[j];
      const int type = zc_->app_xType[j];
      if (type == ZVL_VARTYPE_CONTINUOUS) {
        continuousBounds(j, l, u);
      } else if (type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY) {
        integerBounds(j, l, u);
      }
    }
  }

  void continuousBounds(int32_t j, double l, double u) {
    if (l == -DBL_MAX && u == DBL_MAX) {
      bound("FR", j);
    } else if (l == -DBL_MAX && u == 0.0) {
      bound("MI", j);
    } else if (l == u) {
      bound("FX", j, l);
    } else {
      if (l > -DBL_MAX && l != 0.0) bound("LO", j, l);
      if (u < DBL_MAX) bound("UP", j, u);
      if (l == -DBL_MAX) bound("MI", j);
      // Bounds 0 and +max need no line, but a variable without terms would
      // not come back at all.
      if (l == 0.0 && u == DBL_MAX && !appears_[j]) bound("PL", j);
    }
  }

  // BV makes the column integer; the lines after it set the bounds.
  void integerBounds(int32_t j, double l, double u) {
    const bool binaryBounds = (l == 0.0 || l == 1.0) && (u == 0.0 || u == 1.0) && l <= u;
    if (binaryBounds || (l == -DBL_MAX && u == DBL_MAX)) bound("BV", j);
    if (binaryBounds) {
      if (u == 0.0) bound("UI", j, 0.0);
      if (l == 1.0) bound("LI", j, 1.0);
    } else {
      if (l == -DBL_MAX) {
        bound("MI", j);
      } else {
        bound("LI", j, l);
      }
      if (u == DBL_MAX) {
        bound("PL", j);
      } else {
        bound("UI", j, u);
      }
    }
  }

  ZV_context *zc_;
  FILE *file_;
  ModelView model_;
  MpsWriteNames vars_;
  MpsWriteNames cons_;
  MpsBuffer<char> appears_;  // the variable has a COLUMNS or quadratic line
};

// The file name as one field of the NAME line.
void modelName(const char *filename, char (&name)[kMpsMaxField + 1]) {
  size_t k = 0;
  for (; filename[k] != '\0' && k < static_cast<size_t>(kMpsMaxField); ++k) {
    const unsigned char c = static_cast<unsigned char>(filename[k]);
    name[k] = c <= ' ' || c == 0x7f ? '_' : static_cast<char>(c);
  }
  name[k] = '\0';
}

struct FileCloser {
  FILE *file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

int writeMpsFile(ZV_context *zc, const char *filename) {
  return mpsFileCall(zc, "ZV_write_mps_file", filename, [&] {
    finalizeModelStore(zc);
    FileCloser out{openOutdirFile(zc, filename, 1, -1)};
    if (out.file == nullptr) {
      logMessage(zc, "*** Could not open '%s' for output.\n", filename);
      return 32;
    }
    char name[kMpsMaxField + 1];
    modelName(filename, name);
    MpsWriter(zc, out.file).write(name);
    const bool written = std::ferror(out.file) == 0;
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (written && closed) return 0;
    logMessage(zc, "*** Could not write '%s'.\n", filename);
    return 32;
  });
}

}  // namespace

extern "C" {

ZV_API int ZV_write_mps_file(ZV_context_ptr zc, const char *filename) { return writeMpsFile(zc, filename); }

}  // extern "C"
