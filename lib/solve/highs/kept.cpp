/*
 * Creates and deletes KeptHighs where the type is complete, creation waiting for first use.
 */
#include "solve/highs/kept.h"

namespace vdl {

void KeptHighsDeleter::operator()(KeptHighs* kept) const { delete kept; }

KeptHighs& keptHighs(SolveState& state) {
    if (!state.highs) state.highs.reset(new KeptHighs());
    return *state.highs;
}

}  // namespace vdl
