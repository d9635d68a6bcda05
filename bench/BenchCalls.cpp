#include "BenchSteps.h"

void addCallCases(const BenchContext &, QVector<BenchCase> &) {}
void addStartupReport(const BenchContext &) {}
