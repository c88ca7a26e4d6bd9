// What a node keeps of its subproblem: the stored relaxation solution with
// the subproblem's basis, the saved point and its integer comparison, and
// the node's debug dump.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "classic_fixtures.h"
#include "context/alloc.h"
#include "context/clone.h"
#include "context/older/older_getters.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

using NodeResults = ClassicTest;

// One point is saved and probe points are compared with it. The expected results treat variables 0
// and 2 as integer and variable 1 as continuous, until the test changes the type of variable 1.
// Before the first save the answer is 0 even for the point that is saved next.
TEST_F(NodeResults, SameIntValuesComparesOnlyIntegerVariablesExactly) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *node = child(TREEgetRoot(tree), 1);
  const std::vector<double> saved = {1.0, 0.25, 3.0};
  EXPECT_EQ(NODEsameIntValues(saved.data(), zc.get(), node), 0);  // nothing saved yet
  NODEsavePoint(saved.data(), zc.get(), node);
  // Remembered so that the second save below can be shown to write into the same array instead of
  // allocating a new one.
  double *array = node->pSavedX;
  const double nan = std::nan("");
  struct Case {
    std::vector<double> x;
    int32_t same;
  };
  // Each probe differs from the saved (1, 0.25, 3) in at most one entry. The fourth is off by only
  // 1e-7 at x2 and must still count as different, so no integrality tolerance may enter the
  // comparison.
  const Case cases[] = {
      {{1.0, 0.25, 3.0}, 1},
      {{1.0, 7.5, 3.0}, 1},          // x1 is continuous
      {{1.0, nan, 3.0}, 1},
      {{1.0, 0.25, 3.0000001}, 0},   // exact comparison
      {{nan, 0.25, 3.0}, 0},         // a NaN never matches
  };
  for (const Case &c : cases) EXPECT_EQ(NODEsameIntValues(c.x.data(), zc.get(), node), c.same) << c.x[0];
  // Types are looked up at the time of the comparison, not when the point was saved. Case 1
  // differs only at x1 (7.5 against 0.25), so its result turns from 1 to 0 once x1 is binary.
  ASSERT_EQ(ZV_set_var_type(zc.get(), 1, ZVL_VARTYPE_BINARY), 0);
  EXPECT_EQ(NODEsameIntValues(cases[1].x.data(), zc.get(), node), 0);
  // A NaN saved at an integer variable matches nothing either.
  NODEsavePoint(cases[4].x.data(), zc.get(), node);
  EXPECT_EQ(node->pSavedX, array);
  // The very point just saved is compared with itself: NaN is unequal to NaN, so the result is 0.
  EXPECT_EQ(NODEsameIntValues(cases[4].x.data(), zc.get(), node), 0);
}

// A node whose subproblem is a solved kind-1 clone of the small LP (two
// variables, two rows).
class StoredRelaxation : public ::testing::Test {
 protected:
  // The tree and its node come first and the clone is hung on the node before the remaining
  // checks. If one of those fails, gtest still runs TearDown, and freeing the tree then reaches
  // the clone as well.
  void SetUp() override {
    const zvtest::KnownModel lp = zvtest::buildSmallLp(model.get());
    optimum = lp.x;
    tree = TREEcreate(model.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
    node = TREEnewNode(tree, TREEgetRoot(tree), 0);
    ZV_context *sub = cloneSolverInstance(model.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    ASSERT_NE(sub, nullptr);
    node->pSubCtx = sub;
    ASSERT_EQ(copyModelAndParams(model.get(), sub, 0, 0, 0), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(sub, "outlev", 0), 0);
    // The record comes from the solver's own allocator because the tree takes ownership of it;
    // memory from new or from the stack would not suit that release.
    void *raw = nullptr;
    allocBytes(model.get(), &raw, sizeof(MINLPsubproblem));
    node->pSubRec = static_cast<MINLPsubproblem *>(raw);
    // The sizes are filled in by hand and have to agree with the two variables and two rows of the
    // LP.
    node->pSubRec->nAppN = 2;
    node->pSubRec->nAppM = 2;
  }
  void TearDown() override { TREEfree(tree, 0); }  // releases the clone and the record

  // The model context outlives the tree: TearDown frees the tree before gtest destroys the
  // fixture's members.
  zvtest::ContextFixture model;
  std::vector<double> optimum;
  MINLPtree *tree = nullptr;
  MINLPnode *node = nullptr;
};

TEST_F(StoredRelaxation, KeepsPointAndBasisAndReusesItsArrays) {
  ZV_context *sub = node->pSubCtx;
  // With nothing stored the getter returns 0 and must leave the caller's array alone, which the -1
  // entries reveal.
  double none[2] = {-1.0, -1.0};
  EXPECT_EQ(NODEgetRelaxSol(node, none), 0);
  EXPECT_EQ(none[0], -1.0);
  ASSERT_EQ(ZV_solve(sub), 0);
  // The 99 lies past the model's two variables. Together with the -7 in the output array below, it
  // shows that the getter hands back two values and no more.
  const std::vector<double> x = {sub->app_x[0], sub->app_x[1], 99.0};
  EXPECT_NEAR(x[0], optimum[0], 1e-7);
  NODEstoreRelaxSol(x.data(), node, -2.8);
  EXPECT_EQ(node->nHaveRelaxSol, 1);
  EXPECT_EQ(NODEgetRelaxObj(node), -2.8);
  EXPECT_EQ(node->nRelaxNumVars, 2);
  EXPECT_EQ(node->nRelaxNumCons, 2);
  for (int j = 0; j < 2; ++j) EXPECT_EQ(node->pRelaxVarStatus[j], ZVL_getVarStatus(sub, j));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(node->pRelaxConStatus[i], ZVL_getConStatus(sub, i));
  double out[3] = {0.0, 0.0, -7.0};
  EXPECT_EQ(NODEgetRelaxSol(node, out), 1);
  EXPECT_EQ(out[0], x[0]);
  EXPECT_EQ(out[1], x[1]);
  EXPECT_EQ(out[2], -7.0);  // the model's n values only

  // The next store overwrites in place with the subproblem's current basis.
  const double *point = node->pRelaxX;
  const int32_t *vars = node->pRelaxVarStatus;
  const int32_t *cons = node->pRelaxConStatus;
  // The basis is changed by hand, without another solve, so that the second store can only pass by
  // reading the statuses again. The old pointers are then used to see the new values in place.
  ASSERT_EQ(ZVL_setVarStatus(sub, 1, 2), 0);
  ASSERT_EQ(ZVL_setConStatus(sub, 0, 1), 0);
  const std::vector<double> y = {0.5, 1.5};
  NODEstoreRelaxSol(y.data(), node, -2.0);
  EXPECT_EQ(node->pRelaxX, point);
  EXPECT_EQ(node->pRelaxVarStatus, vars);
  EXPECT_EQ(node->pRelaxConStatus, cons);
  EXPECT_EQ(std::vector<double>(point, point + 2), y);
  EXPECT_EQ(vars[1], 2);
  EXPECT_EQ(cons[0], 1);
  EXPECT_EQ(NODEgetRelaxObj(node), -2.0);
}

TEST_F(StoredRelaxation, ASubproblemWithoutABasisGivesZeroStatuses) {
  // Not solved yet: the clone holds no basis arrays.
  ASSERT_EQ(node->pSubCtx->app_xBasisStatus, nullptr);
  const std::vector<double> x = {1.0, 2.0};
  NODEstoreRelaxSol(x.data(), node, 3.0);
  // The status arrays exist even without a basis to copy, so a reader of the stored solution finds
  // two zeros in each, not a null pointer.
  EXPECT_EQ(std::vector<int32_t>(node->pRelaxVarStatus, node->pRelaxVarStatus + 2), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(std::vector<int32_t>(node->pRelaxConStatus, node->pRelaxConStatus + 2), (std::vector<int32_t>{0, 0}));
  // A released node drops its solution; the subproblem stays with the slot.
  ZV_context *sub = node->pSubCtx;
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node, 0);
  EXPECT_EQ(node->nHaveRelaxSol, 0);
  EXPECT_EQ(node->pRelaxX, nullptr);
  EXPECT_EQ(node->pSubCtx, sub);
}

// Dumps the node into a temporary debug file and returns what was written, so whole reports can be
// compared as text.
std::string dumped(const MINLPnode *node, const char *title) {
  DebugFile file;
  NODEdump(file.get(), node, title);
  return file.text();
}

// The text of %p depends on the platform, so expected addresses are formatted at run time, not
// written out.
std::string address(const void *p) {
  char text[64];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

TEST_F(NodeResults, TheDumpOfAStrongBranchingMarkListsItsFixingsAndBounds) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *root = TREEgetRoot(tree);
  NODEsetBound(root, 1.25);
  MINLPnode *node = child(root, 2);
  MINLPnode *kid = child(node, 1);
  child(node, 2);
  // Releasing the second child empties its slot but leaves its status with the parent, hence
  // "Child 2 is NULL, status = INFEASIBLE" in the dump.
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node->pChild[1], 0);
  // Slot 3 never had a child; 9 matches no known status and brings out the fallback text.
  node->nChildStatus[2] = 9;
  (void)kid;
  node->nBranchDecType = NODE_DECISION_STRONG_MARK;
  node->nSubIsNLP = 1;
  node->nSubNLPF = 1;
  allocInts(zc.get(), &node->pFixedVars, 8);
  allocDoubles(zc.get(), &node->pFixedVals, 8);
  node->nFixedCap = 8;
  node->nNumFixed = 1;
  node->pFixedVars[0] = 2;
  node->pFixedVals[0] = 1.0;
  NODEaddVarBound(node, zc.get(), 0, NODE_BOUND_LOWER, 2.0);
  // Kind 7 is neither a lower nor an upper bound. The dump skips the entry but does not renumber,
  // so the list shows 0 and then 2.
  NODEaddVarBound(node, zc.get(), 1, 7, 5.0);
  NODEaddVarBound(node, zc.get(), 2, NODE_BOUND_UPPER, -3.0);
  EXPECT_EQ(dumped(node, "node 1"),
            "--- BEGIN DUMP of MINLP node -------------------------\n"
            "node 1\n"
            "  Node address = " + address(node) + ".\n"
            "  Node is unused = 0.\n"
            "  Parent node address = " + address(root) + ".\n"
            "    Child 1 address = " + address(kid) + ".\n"
            "    Child 2 is NULL, status = INFEASIBLE\n"
            "    Child 3 is NULL, status = *** unknown value 9\n"
            "  Node status = NONE (not finished yet)\n"
            "  Node level = 1\n"
            "  Objective: MINIMIZE.\n"
            "  Is current subproblem NLP (vs HQG LP) = 1.  NLP-F = 1.\n"
            "  Relaxed subproblem solution not found yet.\n"
            "  No relaxation bound yet, parent bound =   1.2500000000000000e+00\n"
            "  *** Unknown value nBranchDecType = 3\n"
            "  Additional fixed variables: (allocated space for 8)\n"
            "           0.  x[2] =    1.0\n"
            "  Additional variable bounds: (allocated space for 8)\n"
            "           0.  xLoBnd[0] =    2.0\n"
            "           2.  xUpBnd[2] =   -3.0\n"
            "---   END DUMP of MINLP node -------------------------\n");
}

TEST_F(NodeResults, TheDumpNamesStatusesDecisionsAndBounds) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 1);
  MINLPnode *root = TREEgetRoot(tree);
  const std::string rootText = dumped(root, "");
  EXPECT_EQ(rootText.find("\n\n"), std::string::npos);  // no title line
  for (const char *line : {"  Parent node is NULL (must be root node).\n", "    Child 1 is NULL, status = NONE (not defined yet)\n",
                           "  Objective: MAXIMIZE.\n", "  Is current subproblem NLP (vs HQG LP) = -1.\n",
                           "  No relaxation bound yet.\n", "  No branching decision defined.\n"}) {
    EXPECT_NE(rootText.find(line), std::string::npos) << line;
  }
  struct StatusCase {
    int32_t status;
    const char *line;
  };
  // Statuses 1 to 5 have names; 6 is the first value past them and must be reported as unknown.
  for (const StatusCase &c : {StatusCase{1, "  Node status = BRANCHED\n"}, StatusCase{2, "  Node status = INTEGER FEASIBLE\n"},
                              StatusCase{3, "  Node status = RELAXATION BOUND NOT GOOD ENOUGH\n"},
                              StatusCase{4, "  Node status = INFEASIBLE\n"},
                              StatusCase{5, "  Node status = ZORVAN ERROR ON SUBPROBLEM\n"},
                              StatusCase{6, "  *** Node status = unknown value 6\n"}}) {
    root->nStatus = c.status;
    EXPECT_NE(dumped(root, "").find(c.line), std::string::npos) << c.status;
  }
  // Takes the made-up 6 off the root before a child is created below it.
  root->nStatus = 0;

  MINLPnode *node = child(root, 1);
  NODEsetBound(node, 2.0);
  NODEstoreRelaxSol(nullptr, node, 0.0);  // no subproblem: nothing stored
  // The flag and objective are set directly, with no point stored, which is enough for the dump's
  // line. The objective (-0.5) and the bound (2.0) are separate fields and are printed separately.
  node->nHaveRelaxSol = 1;
  node->dRelaxObj = -0.5;
  node->nBranchDecType = NODE_DECISION_VARIABLE;
  node->nBranchVar = 2;
  node->dBranchLo = 3.0;
  node->dBranchUp = 10.0;
  std::string text = dumped(node, "");
  for (const char *line : {"  Relaxed subproblem solution is stored, obj =  -5.0000000000000000e-01.\n",
                           "  Relaxation bound =   2.0000000000000000e+00.\n",
                           "  Branching on var    3.0 <= x[2] <=   10.0\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("Additional"), std::string::npos);

  node->nBranchDecType = NODE_DECISION_GUB;
  node->nBranchGub = 4;
  node->nBranchGubCon = 1;
  allocInts(zc.get(), &node->pZeroVars, 2);
  // Only the zero list is filled, so the heading for the variables that sum to one must appear
  // with nothing after it.
  node->nNumZeroVars = 2;
  node->pZeroVars[0] = 0;
  node->pZeroVars[1] = 12;
  text = dumped(node, "");
  EXPECT_NE(text.find("  Branching on GUB 4 (constraint 1)\n    Vars that sum to zero:   0 12\n"
                      "    Vars that sum to one:  \n"),
            std::string::npos);
  // A null file or a null node makes the dump return without writing; the second call is checked
  // through the still empty debug file.
  NODEdump(nullptr, node, "");
  NODEdump(debug.get(), nullptr, "");
  EXPECT_EQ(debug.text(), "");
}

}  // namespace
}  // namespace classictest
