// Node slots of the search tree: ids in blocks and runs, recycling of
// released slots, the block limit, the root's pools and the release of
// everything the tree made.
#include <cfloat>
#include <vector>

#include "classic_fixtures.h"
#include "context/alloc.h"
#include "context/clone.h"
#include "context/fatal_error.h"

namespace classictest {
namespace {

using TreeNodes = ClassicTest;

// 19: Ids are handed out from 0 while slots are made a hundred at a time, so the slots that exist
// run ahead of the ids in use. The root has its own id and takes no slot of a block.
TEST_F(TreeNodes, IdsComeInRunsOfAHundredWithinBlocksOfTenThousand) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  // Creating the tree makes no run yet; the first TREEnewNode below does.
  EXPECT_EQ(tree->nNumInBlock, -1);
  MINLPnode *root = TREEgetRoot(tree);
  EXPECT_EQ(NODEgetId(root), kNodeRootId);
  EXPECT_EQ(TREEgetNode(tree, kNodeRootId), root);

  std::vector<MINLPnode *> nodes;
  for (int k = 0; k < 101; ++k) nodes.push_back(TREEnewNode(tree, root, 0));
  EXPECT_EQ(tree->nNumBlocks, 1);
  EXPECT_EQ(NODEgetId(nodes[0]), 0);
  EXPECT_EQ(NODEgetId(nodes[99]), 99);
  EXPECT_EQ(NODEgetId(nodes[100]), 100);
  EXPECT_EQ(tree->nNumInBlock, 200);  // the 101st call made the run 100 to 199
  // The slot for id 150 exists since its run was made, but no call has handed it out. Id 200 lies
  // past the last run, so its lookup gives null.
  EXPECT_EQ(TREEgetNode(tree, 150)->nUnused, 1);
  EXPECT_EQ(TREEgetNode(tree, 200), nullptr);
  EXPECT_EQ(NODEgetParent(nodes[5]), root);
  EXPECT_EQ(NODEgetLevel(nodes[5]), 1);
  EXPECT_EQ(NODEgetLevel(TREEnewNode(tree, nodes[5], 0)), 2);

  // The 101 nodes above and the one at level 2 make 102, so the loop starts at 102 and adds 9898
  // more. That fills ids 0 to 9999 exactly, still in one block, and the next call has to open the
  // second.
  for (int k = static_cast<int>(nodes.size()) + 1; k < kTreeBlockSize; ++k) TREEnewNode(tree, root, 0);
  EXPECT_EQ(tree->nNumBlocks, 1);
  MINLPnode *first = TREEnewNode(tree, root, 0);
  EXPECT_EQ(tree->nNumBlocks, 2);
  EXPECT_EQ(NODEgetId(first), kTreeBlockSize);
  // Only id 10000 was handed out here; 10007 is found because the new block's first run was made
  // whole. Earlier node pointers stay valid when a block is added, as the next check shows.
  EXPECT_EQ(TREEgetNode(tree, kTreeBlockSize + 7)->nId, kTreeBlockSize + 7);
  EXPECT_EQ(TREEgetNode(tree, 3), nodes[3]);
}

// Each of the four final statuses releases the node at once: it loses its parent, and the parent's
// child slot is cleared but keeps the status for later decisions.
TEST_F(TreeNodes, AReleasedSlotIsHandedOutAgainWhileItsBlockIsCurrent) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *root = TREEgetRoot(tree);
  for (int32_t status : {NODE_STATUS_INTEGER_FEASIBLE, NODE_STATUS_BOUND_NOT_GOOD, NODE_STATUS_INFEASIBLE,
                         NODE_STATUS_SUBPROBLEM_ERROR}) {
    MINLPnode *a = child(root, 1);
    MINLPnode *b = child(root, 2);
    NODEsetStatus(status, a, 0);
    EXPECT_EQ(NODEisUnused(a), 1);
    EXPECT_EQ(NODEgetParent(a), nullptr);
    EXPECT_EQ(NODEgetChild1(root), nullptr);
    EXPECT_EQ(root->nChildStatus[0], status);
    // TREEnewNode sets the parent but does not enter the node in a child slot; child() does that.
    // This is why the second release of a leaves no status in the root.
    EXPECT_EQ(TREEnewNode(tree, root, 0), a) << status;
    EXPECT_EQ(NODEisUnused(a), 0);
    NODEsetStatus(status, a, 0);  // no longer in a slot of the root
    NODEsetStatus(status, b, 0);
  }
  // Only a node found in a slot reports to its parent.
  EXPECT_EQ(root->nChildStatus[2], NODE_STATUS_NONE);
  // Branched and unfinished nodes keep their slots.
  MINLPnode *a = child(root, 1);
  // A branched node is still needed by its children, so neither its link from the root nor its
  // storage may be given up.
  NODEsetStatus(NODE_STATUS_BRANCHED, a, 0);
  EXPECT_EQ(NODEgetChild1(root), a);
  EXPECT_NE(TREEnewNode(tree, root, 0), a);
}

TEST_F(TreeNodes, AResetKeepsTheIdTheDebugFieldsAndTheSubproblemHandles) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 1, 1, 1);
  MINLPnode *node = child(TREEgetRoot(tree), 1);
  double *handle = nullptr;
  allocDoubles(zc.get(), &handle, 4);
  // The array hangs on the node to show that a reset passes over subproblem handles, while bounds,
  // saved point and marks set below are dropped.
  node->pSubX = handle;
  node->nSubShared = 1;
  NODEaddVarBound(node, zc.get(), 1, NODE_BOUND_UPPER, 2.0);
  NODEsavePoint(std::vector<double>(3, 1.0).data(), zc.get(), node);
  NODEsetBound(node, 4.0);
  NODEsetStatus(NODE_STATUS_INFEASIBLE, node, 1);
  EXPECT_EQ(node->pSubX, handle);
  EXPECT_EQ(node->nDebug, 1);
  EXPECT_EQ(node->fDebug, debug.get());
  EXPECT_EQ(node->nSubShared, 0);
  EXPECT_EQ(node->nNumBnds, 0);
  EXPECT_EQ(node->pBndVars, nullptr);
  EXPECT_EQ(node->pSavedX, nullptr);
  EXPECT_EQ(node->pVarMark, nullptr);
  // The second half checks the same slot after it is handed out again: the id and the handle
  // survive, the other fields start from their initial values, and pVarMark, null after the
  // release, is allocated anew.
  EXPECT_EQ(TREEnewNode(tree, TREEgetRoot(tree), 1), node);
  EXPECT_EQ(NODEgetId(node), 0);
  EXPECT_EQ(node->pSubX, handle);
  EXPECT_EQ(node->nSubIsNLP, -1);
  EXPECT_EQ(node->dRelaxObj, -DBL_MAX);
  EXPECT_EQ(node->dBranchUp, DBL_MAX);
  EXPECT_NE(node->pVarMark, nullptr);
  EXPECT_EQ(NODEgetCutPool(node), nullptr);  // only the root gets a pool at once
  // The tree releases the handle with the node's subproblem.
}

TEST_F(TreeNodes, TheRootPoolIsSizedByTheModelsRowCount) {
  struct Case {
    int m;
    int32_t buckets;
  };
  // The expected counts fit a row count held between 2 and 100: 0 and 1 give 2, 4 stays 4, and 250
  // gives 100.
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{4, 4}, Case{250, 100}}) {
    // Each case needs a fresh model because rows are only added. The tree is freed by hand before
    // the model goes out of scope.
    zvtest::ContextFixture model;
    ASSERT_EQ(ZV_add_cons(model.get(), c.m, nullptr), 0);
    MINLPtree *own = TREEcreate(model.get(), TREE_SELECT_BEST_BOUND, 0, nullptr, 0, 0, 0, 0, 1);
    const CUTSpool *pool = NODEgetCutPool(TREEgetRoot(own));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->kind, CUTS_POOL_OWN);
    EXPECT_EQ(pool->numBuckets, c.buckets) << c.m;
    EXPECT_EQ(TREEgetRoot(own)->nNumCons, c.m);
    TREEfree(own, 1);
  }
}

TEST_F(TreeNodes, PastTheBlockLimitTheSolveEndsWithOutOfMemory) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0, 1);
  TREEsetMaxBlocks(tree, 1);
  zvtest::OutputCapture out(zc.get());
  // One block holds ids 0 to 9999, so these 10000 calls just fit and the next one needs a second
  // block.
  for (int k = 0; k < kTreeBlockSize; ++k) TREEnewNode(tree, TREEgetRoot(tree), 1);
  try {
    TREEnewNode(tree, TREEgetRoot(tree), 1);
    ADD_FAILURE() << "a node past the limit";
  } catch (const ZvFatalError &e) {
    EXPECT_EQ(e.code, -503);
  }
  EXPECT_EQ(out.text(), "ERROR: Too many nodes created, maximum number is 10000.\n");
  // The refused block is not counted, so the tree still describes only storage it has.
  EXPECT_EQ(tree->nNumBlocks, 1);
  // The default limit is the full count of 100000 blocks of 10000 nodes.
  MINLPtree *full = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  // Ids then end at 999999999, which still fits in 32 bits. The product is taken in 64 bits so
  // that the check itself cannot overflow.
  EXPECT_EQ(int64_t{full->nMaxBlocks} * kTreeBlockSize, 1000000000);
  TREEfree(full, 0);
}

TEST_F(TreeNodes, OutOfMemoryLeavesATreeThatReleasesEverything) {
  zvtest::OutputCapture quiet(zc.get());
  // The different counts stop the creation at different depths. When TREEcreate throws, made is
  // never assigned, so the test has nothing to free and the creation must clean up after itself.
  for (long allowed : {0L, 1L, 2L, 4L, 6L}) {
    zvtest::ForcedAllocationFailure failure(allowed);
    try {
      MINLPtree *made = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 1);
      TREEfree(made, 1);
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
    }
  }
  // This tree is made before any failure is forced and is kept through all three rounds, so later
  // rounds go on from whatever state an earlier failure left. The fixture releases it at the end.
  makeTree(TREE_SELECT_DEPTH_FIRST, 0, 1);
  for (long allowed : {1L, 30L, 150L}) {
    zvtest::ForcedAllocationFailure failure(allowed);
    try {
      // Two hundred nodes need more than one run of a hundred, and the pushes also grow the active
      // list, so a failure can strike in either.
      for (int k = 0; k < 200; ++k) TREEpushActive(TREEnewNode(tree, TREEgetRoot(tree), 1), tree);
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
    }
  }
}

// Root and node point to one cloned context and one array. Releasing them with the node would
// leave the root with dangling handles and free them twice at the end.
TEST_F(TreeNodes, ANodeHoldingTheRootsSubproblemLeavesItsReleaseToTheRoot) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *root = TREEgetRoot(tree);
  root->pSubCtx = cloneSolverInstance(zc.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(root->pSubCtx, nullptr);
  allocDoubles(zc.get(), &root->pSubX, 3);
  // This copies the root's handles into the tree, so it has to come after they are set and before
  // the node reads them back.
  TREEsaveRootSubproblem(root, tree);
  MINLPnode *node = child(root, 1);
  node->pSubCtx = TREEgetRootSubCtx(tree);
  node->pSubX = TREEgetRootSubX(tree);
  NODEsetSubShared(node, 1);
  NODEsetStatus(NODE_STATUS_INTEGER_FEASIBLE, node, 0);
  EXPECT_EQ(node->pSubCtx, root->pSubCtx);  // the released slot keeps the handles
  // The fixture's TREEfree releases the context and the array once.
}

TEST_F(TreeNodes, TheTreeKeepsTheRootsSubproblemHandles) {
  makeTree(TREE_SELECT_DEPTH_FIRST, 0);
  MINLPnode *root = TREEgetRoot(tree);
  EXPECT_EQ(tree->nHaveRootSub, 0);
  EXPECT_EQ(TREEgetRootSubCtx(tree), nullptr);
  // Each handle gets the address of a different element, so two handles swapped in the copy would
  // show. Elements 0 to 8 serve the nine arrays and element 10 the record; the values are never
  // read.
  std::vector<double> arrays(11);
  double **handles[] = {&root->pSubX,   &root->pSubLambda,     &root->pSubC, &root->pSubObjGrad,
                        &root->pSubJac, &root->pSubHess,       &root->pSubHessVector,
                        &root->pAppX,   &root->pAppLambda};
  for (size_t k = 0; k < std::size(handles); ++k) *handles[k] = &arrays[k];
  root->pSubCtx = zc.get();
  root->pSubRec = reinterpret_cast<MINLPsubproblem *>(&arrays[10]);
  TREEsaveRootSubproblem(root, tree);
  EXPECT_EQ(tree->nHaveRootSub, 1);
  EXPECT_EQ(TREEgetRootSubCtx(tree), zc.get());
  EXPECT_EQ(TREEgetRootSubRec(tree), root->pSubRec);
  const std::vector<double *> copies = {
      TREEgetRootSubX(tree),    TREEgetRootSubLambda(tree), TREEgetRootSubC(tree),
      TREEgetRootSubObjGrad(tree), TREEgetRootSubJac(tree), TREEgetRootSubHess(tree),
      TREEgetRootSubHessVector(tree), TREEgetRootAppX(tree), TREEgetRootAppLambda(tree)};
  for (size_t k = 0; k < copies.size(); ++k) EXPECT_EQ(copies[k], &arrays[k]) << k;
  MINLPsubproblem *rec = nullptr;
  double *lambda = nullptr, *appX = nullptr;
  // Null marks an output the caller does not want. The two arrays asked for are the second and the
  // eighth of the handles list, hence elements 1 and 7.
  EXPECT_EQ(NODEgetSubproblem(root, &rec, nullptr, &lambda, nullptr, nullptr, nullptr, nullptr, nullptr, &appX,
                              nullptr),
            zc.get());
  EXPECT_EQ(rec, root->pSubRec);
  EXPECT_EQ(lambda, &arrays[1]);
  EXPECT_EQ(appX, &arrays[7]);
  // The handles are borrowed here: detach them before the tree is released.
  for (double **h : handles) *h = nullptr;
  // The context belongs to the fixture, and the record is only an address inside a vector, so
  // neither may be released as the root's own.
  root->pSubCtx = nullptr;
  root->pSubRec = nullptr;
}

}  // namespace
}  // namespace classictest
