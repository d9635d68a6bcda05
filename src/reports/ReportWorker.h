#pragma once
// The reports' name for the one runner of long work: a report's reading runs beside its
// window, cancelled when the window closes.

#include "core/JobRunner.h"

class ReportWorker : public JobRunner
{
public:
    using JobRunner::JobRunner;
};
