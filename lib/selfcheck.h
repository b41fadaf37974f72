// A fixed two-variable LP solved by HiGHS inside the library; the test suite
// runs it so that a broken HiGHS installation fails from the first test.
#pragma once

namespace vdl {

// Solves max x + y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0 and returns the
// optimal objective (2.8), or a negative value when HiGHS failed.
double highsSelfCheck();

}  // namespace vdl
