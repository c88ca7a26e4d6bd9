/* A minimal host program: creates a Zorvan context and releases it. */
#include <stdio.h>

#include "zorvan.h"

int main(void) {
  ZV_context *zc = NULL;
  int rc = ZV_new(&zc);
  if (rc != 0 || zc == NULL) {
    fprintf(stderr, "ZV_new failed with %d\n", rc);
    return 1;
  }
  printf("Created a Zorvan context.\n");
  rc = ZV_free(&zc);
  if (rc != 0 || zc != NULL) {
    fprintf(stderr, "ZV_free failed with %d\n", rc);
    return 1;
  }
  printf("Released it.\n");
  return 0;
}
