/*
 * Holds the process's single set of counter watchers, all unset at first.
 */
#include "economy/company_watch.h"

CompanyWatch& GetCompanyWatch() {
  static CompanyWatch watch;
  return watch;
}
