// A fill-reducing elimination order for sparse symmetric factorisations:
// approximate minimum degree on the quotient graph.
#pragma once
#include <vector>

#include "solve/linalg/symmetric.h"

namespace vdl {

// The undirected graph of a symmetric matrix's pattern: the neighbours of
// node v are index[start[v] .. start[v + 1]), each edge in both lists, no
// node its own neighbour, none twice.
struct SymmetricGraph {
    int n = 0;
    std::vector<int> start, index;
};

// An elimination order of the graph's nodes (order[k] is eliminated k-th)
// that keeps the fill of a Cholesky factor low: the node of least
// approximate external degree first, with eliminated nodes kept as
// elements of a quotient graph, nodes of equal adjacency merged, and nodes
// adjacent to most of the graph eliminated last.
std::vector<int> minimumDegreeOrder(const SymmetricGraph& g);

// The adjacency of a symmetric matrix's columns through its entries off
// the diagonal.
SymmetricGraph graphOf(const LowerCsc& a);

}  // namespace vdl
