// Range variables handed to HiGHS's MIP search inside their rows.
//
// addRange stores lo <= a x <= hi as the row a x + r = hi with a column
// 0 <= r <= hi - lo.  HiGHS 1.16.0's presolve, reducing such columns itself,
// has reported worse points optimal on MILPs with range variables, which it
// solves right when the rows come two-sided.  So the MIP search gets
// lo <= a x <= hi with r left empty in place (every column keeps its index),
// and r's value is computed back from its row.
#pragma once
#include <vector>

#include "solve/highs/highs_run.h"

namespace vdl {

class RangeFold {
public:
    // Folds every zero-cost continuous column of the first `userColumns`
    // whose one entry, 1 or -1, lies in an equality row of user columns
    // only (at most one column per row).  False when HiGHS refused a change:
    // the instance then holds a model to be passed again.
    bool apply(Highs& highs, size_t userColumns);
    bool empty() const { return folds_.empty(); }
    // Sets the folded columns of x (values of the first columns) to what
    // their rows leave, within their bounds; `lp` is the folded model.
    void complete(const HighsLp& lp, std::vector<double>& x) const;

private:
    struct Fold {
        HighsInt col, row;
        double coef, rhs, lower, upper;
    };
    std::vector<Fold> folds_;
};

}  // namespace vdl
