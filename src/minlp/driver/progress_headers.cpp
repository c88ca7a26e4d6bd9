/*
 * Builds each table heading of the log as one string, from text fragments tagged with the least
 * output level that shows them. The public functions just list their fragments row by row, and a
 * shared helper drops those above the requested level and joins the rest. Nothing is kept between
 * calls, and since the lowest tag is 1, a level of 0 or less gives an empty string.
 */
#include "minlp/driver/progress_headers.h"

#include <initializer_list>

namespace zorvan {

namespace {

constexpr int kTimeColumnLevel = 2;
constexpr int kSimplexColumnLevel = 4;

// One header piece and the least mip_outlevel that prints it.
struct Piece {
  int level;
  const char *text;
};

// Pieces are joined in list order with nothing added between them, so an optional column must
// stand before the "\n" piece that ends its row.
std::string assemble(int mip_outlevel, std::initializer_list<Piece> pieces) {
  std::string text;
  for (const Piece &piece : pieces) {
    // At level 3 the time pieces (2) pass and the simplex pieces (4) do not.
    if (mip_outlevel >= piece.level) text += piece.text;
  }
  return text;
}

}  // namespace

std::string root_relaxation_header(int mip_outlevel) {
  // The middle time piece is one character shorter because its row's fixed text is one longer: 55
  // + 12, 56 + 11 and 55 + 12 all end at 67.
  return assemble(mip_outlevel, {{1, "\nRoot node relaxation\n--------------------\n\n"},
                                 {1, " Iter      Objective      Feasibility        Optimality"},
                                 {kTimeColumnLevel, "       Time "},
                                 {1, "\n"},
                                 {1, "                             error              error   "},
                                 {kTimeColumnLevel, "     (secs)"},
                                 {1, "\n"},
                                 {1, " ----      ---------      -----------        ----------"},
                                 {kTimeColumnLevel, "      ------"},
                                 {1, "\n"}});
}

std::string root_cutting_planes_header(int mip_outlevel) {
  return assemble(mip_outlevel, {{1, "\nRoot node cutting planes\n------------------------\n\n"},
                                 {1, " Iter     Cuts      Best solution   Best bound      Gap  "},
                                 {kTimeColumnLevel, "     Time "},
                                 {1, "\n"},
                                 {1, "                        value         value              "},
                                 {kTimeColumnLevel, "    (secs)"},
                                 {1, "\n"},
                                 {1, " ----     ----      -------------   ----------      ---  "},
                                 {kTimeColumnLevel, "    ------"},
                                 {1, "\n"}});
}

std::string tree_search_header(int mip_outlevel) {
  // Level 4 also passes the test for 2, so the simplex column appears only to the right of the
  // time column, never in its place.
  return assemble(mip_outlevel, {{1, "\nTree search\n-----------\n\n"},
                                 {1, "       Nodes        Best solution   Best bound      Gap  "},
                                 {kTimeColumnLevel, "     Time "},
                                 {kSimplexColumnLevel, "     Avg "},
                                 {1, "\n"},
                                 {1, "   Expl  |  Unexpl      value         value              "},
                                 {kTimeColumnLevel, "    (secs)"},
                                 {kSimplexColumnLevel, "  Simplex It"},
                                 {1, "\n"},
                                 {1, "   ---------------  -------------   ----------      ---  "},
                                 {kTimeColumnLevel, "    ------"},
                                 {kSimplexColumnLevel, "    ------"},
                                 {1, "\n"}});
}

}  // namespace zorvan
