// Re-solves on the model's kept HiGHS instance (warm.cpp).
#pragma once
#include "solve/highs/kept.h"

namespace vdl {

// Loads the translated model into the kept instance (the one that solved the
// model last, or a new one), with our options: only the changes when the
// model kept its shape, so the solve starts from the last basis, else the
// whole model and the last basis extended over what was appended; a basis
// written by the user (VBasis, CBasis) goes in last.  LPWarmStart 0 passes
// the model whole without a basis.  With handOver the columns, rows and
// matrix of t.lp go to HiGHS (or are dropped, when only changes were
// passed), leaving them empty: HiGHS holds the only copy.  0 or an error
// code recorded on the model.
int loadForResolve(VDLmodel* model, KeptHighs& kept, Translation& t, bool handOver);

}  // namespace vdl
