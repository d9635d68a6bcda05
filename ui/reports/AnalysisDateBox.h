#pragma once
// A date box of the analysis windows: what the operator types or picks stays as typed;
// the analysis reads the text and tells when it names no day, and an empty box leaves
// that end of the range open.

#include "ui/core/DateBox.h"

class AnalysisDateBox : public DateBox
{
    Q_OBJECT
public:
    explicit AnalysisDateBox(QWidget *parent = nullptr)
        : DateBox(Holds::AnyText, parent)
    {
    }
};
