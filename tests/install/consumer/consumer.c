/* Calls an entry of its own through the platform's libraries: the entry
 * fills an array, then raises an error, which comes back to the caller. */
#include <stdio.h>

#include "plenvask/kob.h"
#include "plenvask/qy.h"

static void entry(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                  const ArrayHandle rightArgs[]) {
  (void)numLeftArgs;
  (void)numRightArgs;
  (void)rightArgs;
  leftArgs[0] = qyCreateDoubleMatrix(2, 3, QY_REAL);
  qyGetPr(leftArgs[0])[5] = 6.0;
  kobErrMsgTxt("raised as planned");
}

int main(void) {
  QyScope* scope = qyOpenScope();
  ArrayHandle result[1] = {NULL};
  char text[KOB_MAX_ERROR_TEXT];
  const int raised = kobCallEntry(entry, 1, result, 0, NULL, text, sizeof text);
  printf("%zu elements, last %g; raised %d: %s\n", qyGetNumberOfElements(result[0]),
         qyGetPr(result[0])[5], raised, text);
  qyCloseScope(scope);
  return 0;
}
