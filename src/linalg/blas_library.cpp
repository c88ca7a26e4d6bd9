// Set-up and release of the BLAS layer's back end for one context.
#include <dlfcn.h>

#include "context/alloc.h"
#include "linalg/blas.h"
#include "output/message.h"

namespace {

// Routine names looked up in a run-time library, by table entry.
const char *const kRoutineNames[BLAS_TABLE_SIZE] = {
    nullptr,     "ZV_dasum", "ZV_daxpy", "ZV_dcopy", "ZV_ddot",  "ZV_dnrm2", "ZV_dscal",
    "ZV_dswap",  "ZV_idamax", "ZV_dgemv", "ZV_dtpsv", "ZV_dtrmv", "ZV_dger",  "ZV_dspmv",
    "ZV_dsbmv",  "ZV_dgemm", "ZV_dtrmm", "ZV_dtrsm", "ZV_dsyrk"};

constexpr int kBlasOptionAuto = -1;
constexpr int kSelectionPlatform = 1;
constexpr int kSelectionLibrary = 2;
constexpr int kSelectionApple = 4;

bool debugExecution(const ZV_context *zc) { return zc->options.debug == 2; }

// Changes only the context's working selection; the blasoption the user set is left as it was.
void changeSelection(ZV_context *zc, int32_t *selection, int to) {
  logMessage(zc, "         Changing blasoption to %d.\n", to);
  *selection = to;
}

}  // namespace

// Runs once per context until the flag is cleared. It settles the selection and, for a run-time
// library, allocates and fills the table. Failures are logged, not returned: the caller sees them
// as a selection of 0. A library lacking some routines stays selected, with null entries for them.
void openBlasLibrary(ZV_context *zc, int32_t *blasSelection, const char *libName,
                     int32_t *blasSetUp, BlasFunctionTable **blasTable) {
  if (*blasSetUp == 1) return;
  *blasSetUp = 1;
  // Releases what an earlier set-up left behind, so *blasTable must be null or a valid table on
  // entry.
  closeBlasLibrary(blasTable);

  const int option = zc->options.blasoption;
  *blasSelection = option == kBlasOptionAuto ? kSelectionPlatform : option;
  if (*blasSelection == kSelectionApple) {
    logMessage(zc, "WARNING: Apple Accelerate not available on this platform (blasoption=%d).\n",
               kSelectionApple);
    changeSelection(zc, blasSelection, kSelectionPlatform);
  }
  // Other selections need no table, so *blasTable stays null for them.
  if (*blasSelection != kSelectionLibrary) return;

  void *table = nullptr;
  allocBytes(zc, &table, sizeof(BlasFunctionTable));
  *blasTable = static_cast<BlasFunctionTable *>(table);

  if (libName == nullptr || libName[0] == '\0') {
    logMessage(zc, "WARNING: Option blasoption=%d but blasoptionlib not specified.\n",
               *blasSelection);
    changeSelection(zc, blasSelection, 0);
    return;
  }
  if (debugExecution(zc)) logMessage(zc, "--- Debug: dynamically loading library '%s'\n", libName);
  // RTLD_NOW resolves the library's undefined symbols at load time, so a missing dependency fails
  // here rather than in the middle of a computation.
  void *handle = dlopen(libName, RTLD_NOW);
  (*blasTable)->entries[BLAS_ENTRY_HANDLE] = handle;
  if (handle == nullptr) {
    if (debugExecution(zc)) {
      // dlerror reports the latest failure and clears it, so it is read once and kept.
      const char *error = dlerror();
      logMessage(zc, "--- Debug: dlerror(): %s\n", error != nullptr ? error : "");
    }
    logMessage(zc, "WARNING: Failed to load BLAS library '%s'.\n", libName);
    changeSelection(zc, blasSelection, 0);
    return;
  }
  if (debugExecution(zc)) logMessage(zc, "--- Debug: loaded '%s'\n", libName);
  if (loadBlasFunctions(zc, *blasSelection, libName, *blasTable) == 0) {
    logMessage(zc, "WARNING: Failed to load all BLAS functions in library '%s'.\n", libName);
    logMessage(zc, "         Missing BLAS functions will use Zorvan internal BLAS.\n");
  }
}

// Fills every routine entry, storing null for names not found. Returns 1 when complete and 0
// otherwise; the handle entry must already be set.
int loadBlasFunctions(ZV_context *zc, int /*selection*/, const char *libName,
                      BlasFunctionTable *table) {
  void *handle = table->entries[BLAS_ENTRY_HANDLE];
  int complete = 1;
  for (int entry = BLAS_ENTRY_DASUM; entry < BLAS_TABLE_SIZE; ++entry) {
    void *address = dlsym(handle, kRoutineNames[entry]);
    table->entries[entry] = address;
    // A missing idamax does not make the library count as incomplete, though its entry is still
    // null.
    if (address != nullptr || entry == BLAS_ENTRY_IDAMAX) continue;
    complete = 0;
    if (debugExecution(zc)) {
      logMessage(zc, "--- Debug: failed to find '%s' in '%s'\n", kRoutineNames[entry], libName);
    }
  }
  return complete;
}

// Safe to repeat, since the pointer is nulled at the end. The library is closed before the table
// is freed because its handle is stored there, and the routine addresses go out of use together
// with it.
void closeBlasLibrary(BlasFunctionTable **blasTable) {
  if (*blasTable == nullptr) return;
  if ((*blasTable)->entries[BLAS_ENTRY_HANDLE] != nullptr) {
    dlclose((*blasTable)->entries[BLAS_ENTRY_HANDLE]);
    (*blasTable)->entries[BLAS_ENTRY_HANDLE] = nullptr;
  }
  void *table = *blasTable;
  freeBytes(&table);
  *blasTable = nullptr;
}
