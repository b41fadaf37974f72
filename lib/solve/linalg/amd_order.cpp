// Approximate minimum degree.  Eliminating a node joins its neighbours into
// a clique; rather than storing the clique's edges, the quotient graph keeps
// the eliminated node as an element whose list is the clique.  A variable's
// list holds the elements it touches, then the variables it still touches
// directly.  The exact degree of a variable (the size of the union of its
// lists) is too dear to keep, so each elimination updates an upper bound of
// it from the sizes of its elements outside the new one.  Variables whose
// lists become identical are merged into one supervariable of their summed
// weight, a variable adjacent to the new element alone is eliminated with
// it, and an element all of whose variables lie in the new one is absorbed.
// The order only steers the fill: any order gives the same verdict.
#include "solve/linalg/amd_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace vdl {
namespace {

enum class Kind : unsigned char { Variable, Element, Gone };

class QuotientGraph {
public:
    explicit QuotientGraph(const SymmetricGraph& g);
    std::vector<int> order();

private:
    void insert(int i);
    void remove(int i);
    int pickPivot();
    void eliminate(int p);
    int gatherNewElement(int p, size_t& begin, size_t& end);
    void computeOutsideSizes(size_t begin, size_t end);
    void updateVariables(int p, size_t begin, size_t end, int& degme, int& absorbedWeight);
    void mergeIndistinguishable(size_t begin, size_t end);
    bool sameLists(int i, int j);
    void ensureRoom(size_t needed);
    void collectGarbage();

    int n_;
    std::vector<int> pe_, len_, elen_, nv_, degree_;
    std::vector<Kind> kind_;
    std::vector<int> iw_;
    size_t free_ = 0;
    std::vector<int64_t> w_;  // w_[e] - stamp_: the weight of element e outside the new element
    int64_t stamp_ = 1;
    std::vector<int> head_, next_, prev_;  // variables by approximate degree
    int minDegree_ = 0;
    std::vector<int> mergedInto_;  // a variable merged or eliminated with another: that node
    std::vector<int> pivots_;
    std::vector<int> hashOf_, hashHead_, hashNext_, mark_;
    int markStamp_ = 0;
    int live_ = 0, eliminated_ = 0;
    std::vector<int> dense_;  // adjacent to most of the graph: ordered last
};

QuotientGraph::QuotientGraph(const SymmetricGraph& g)
    : n_(g.n), pe_(g.n, 0), len_(g.n, 0), elen_(g.n, 0), nv_(g.n, 1), degree_(g.n, 0), kind_(g.n, Kind::Variable),
      w_(g.n, 0), head_(static_cast<size_t>(g.n) + 1, -1), next_(g.n, -1), prev_(g.n, -1), mergedInto_(g.n, -1),
      hashOf_(g.n, 0), hashNext_(g.n, -1), mark_(g.n, 0) {
    const int denseDegree = std::max(16, static_cast<int>(10.0 * std::sqrt(static_cast<double>(n_))));
    for (int v = 0; v < n_; ++v)
        if (g.start[v + 1] - g.start[v] > denseDegree) {
            kind_[v] = Kind::Gone;
            dense_.push_back(v);
        }
    iw_.reserve(g.index.size() + static_cast<size_t>(n_) + g.index.size() / 4);
    for (int v = 0; v < n_; ++v) {
        if (kind_[v] != Kind::Variable) continue;
        pe_[v] = static_cast<int>(iw_.size());
        for (int k = g.start[v]; k < g.start[v + 1]; ++k)
            if (kind_[g.index[k]] == Kind::Variable) iw_.push_back(g.index[k]);
        len_[v] = degree_[v] = static_cast<int>(iw_.size()) - pe_[v];
        ++live_;
    }
    free_ = iw_.size();
    iw_.resize(iw_.size() + static_cast<size_t>(n_) + iw_.size() / 4);
    for (int v = n_ - 1; v >= 0; --v)
        if (kind_[v] == Kind::Variable) insert(v);
}

void QuotientGraph::insert(int i) {
    const int d = degree_[i];
    next_[i] = head_[d];
    prev_[i] = -1;
    if (head_[d] != -1) prev_[head_[d]] = i;
    head_[d] = i;
    minDegree_ = std::min(minDegree_, d);
}

void QuotientGraph::remove(int i) {
    if (prev_[i] != -1)
        next_[prev_[i]] = next_[i];
    else
        head_[degree_[i]] = next_[i];
    if (next_[i] != -1) prev_[next_[i]] = prev_[i];
}

int QuotientGraph::pickPivot() {
    while (minDegree_ <= n_ && head_[minDegree_] == -1) ++minDegree_;
    if (minDegree_ > n_) return -1;  // none left: the weights went astray
    const int p = head_[minDegree_];
    remove(p);
    return p;
}

std::vector<int> QuotientGraph::order() {
    while (eliminated_ < live_) {
        const int p = pickPivot();
        if (p < 0) break;
        eliminate(p);
    }
    // A merged variable is eliminated with the pivot its chain of merges ends at.
    std::vector<int> rank(n_, -1);
    for (size_t k = 0; k < pivots_.size(); ++k) rank[pivots_[k]] = static_cast<int>(k);
    std::vector<int> count(pivots_.size() + 1, 0), pivotOf(n_, -1);
    for (int v = 0; v < n_; ++v) {
        int root = v;
        while (mergedInto_[root] != -1) root = mergedInto_[root];
        if (rank[root] < 0) continue;  // a dense node
        pivotOf[v] = rank[root];
        ++count[rank[root] + 1];
    }
    std::partial_sum(count.begin(), count.end(), count.begin());
    std::vector<int> out(static_cast<size_t>(count.back()));
    for (int v = 0; v < n_; ++v)
        if (pivotOf[v] >= 0) out[count[pivotOf[v]]++] = v;
    out.insert(out.end(), dense_.begin(), dense_.end());
    return out;
}

void QuotientGraph::eliminate(int p) {
    const int weight = nv_[p];
    eliminated_ += weight;
    nv_[p] = -weight;  // kept out of its own element
    size_t begin = 0, end = 0;
    int degme = gatherNewElement(p, begin, end);
    kind_[p] = Kind::Element;
    pe_[p] = static_cast<int>(begin);
    len_[p] = static_cast<int>(end - begin);
    computeOutsideSizes(begin, end);
    int absorbedWeight = 0;
    updateVariables(p, begin, end, degme, absorbedWeight);
    mergeIndistinguishable(begin, end);
    // The variables of the new element take their bounds and go back to the buckets.
    size_t out = begin;
    int elementWeight = 0;
    for (size_t k = begin; k < end; ++k) {
        const int i = iw_[k];
        if (kind_[i] != Kind::Variable) continue;
        const int nvi = -nv_[i];
        nv_[i] = nvi;
        elementWeight += nvi;
        degree_[i] = std::max(0, std::min({degree_[i], live_ - eliminated_ - nvi, n_}));
        insert(i);
        iw_[out++] = i;
    }
    len_[p] = static_cast<int>(out - begin);
    degree_[p] = elementWeight;
    nv_[p] = weight + absorbedWeight;
    pivots_.push_back(p);
    stamp_ += n_ + 1;  // above every w_ set in this step
}

// The variables of the new element p: its own variables and those of the
// elements it touches, which it absorbs.  Each is flagged (weight negated)
// and taken out of its bucket.  Returns their weight.
int QuotientGraph::gatherNewElement(int p, size_t& begin, size_t& end) {
    int degme = 0;
    auto take = [&](int j, size_t& out) {
        if (kind_[j] != Kind::Variable || nv_[j] <= 0) return;
        degme += nv_[j];
        nv_[j] = -nv_[j];
        remove(j);
        iw_[out++] = j;
    };
    if (elen_[p] == 0) {  // in place: the element's variables are p's own
        begin = end = static_cast<size_t>(pe_[p]);
        const size_t last = begin + static_cast<size_t>(len_[p]);
        for (size_t k = begin; k < last; ++k) take(iw_[k], end);
        return degme;
    }
    ensureRoom(static_cast<size_t>(live_ - eliminated_) + 1);
    begin = end = free_;
    const size_t first = static_cast<size_t>(pe_[p]);
    for (size_t k = first; k < first + static_cast<size_t>(len_[p]); ++k) {
        const int node = iw_[k];
        if (k >= first + static_cast<size_t>(elen_[p])) {
            take(node, end);
            continue;
        }
        if (kind_[node] != Kind::Element) continue;
        const size_t from = static_cast<size_t>(pe_[node]);
        for (size_t t = from; t < from + static_cast<size_t>(len_[node]); ++t) take(iw_[t], end);
        kind_[node] = Kind::Gone;
        w_[node] = 0;
    }
    free_ = end;
    return degme;
}

// w_[e] - stamp_ becomes the weight of element e outside the new element,
// for every element touching one of its variables.
void QuotientGraph::computeOutsideSizes(size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
        const int i = iw_[k];
        const int nvi = -nv_[i];
        const size_t first = static_cast<size_t>(pe_[i]);
        for (size_t t = first; t < first + static_cast<size_t>(elen_[i]); ++t) {
            const int e = iw_[t];
            if (kind_[e] != Kind::Element) continue;
            if (w_[e] >= stamp_)
                w_[e] -= nvi;
            else
                w_[e] = degree_[e] + stamp_ - nvi;
        }
    }
}

// Each variable i of the new element p: elements whose variables all lie
// in p are absorbed, variables of p leave its list and p joins it; its
// degree bound is updated and its list hashed.  A variable left touching p
// alone is eliminated with p.
void QuotientGraph::updateVariables(int p, size_t begin, size_t end, int& degme, int& absorbedWeight) {
    for (size_t k = begin; k < end; ++k) {
        const int i = iw_[k];
        const int nvi = -nv_[i];
        const size_t first = static_cast<size_t>(pe_[i]);
        const size_t elementsEnd = first + static_cast<size_t>(elen_[i]);
        const size_t last = first + static_cast<size_t>(len_[i]);
        size_t out = first;
        int64_t outside = 0;
        uint64_t hash = 0;
        for (size_t t = first; t < elementsEnd; ++t) {
            const int e = iw_[t];
            if (kind_[e] != Kind::Element) continue;
            const int64_t beyond = w_[e] - stamp_;
            if (beyond > 0) {
                outside += beyond;
                hash += static_cast<uint64_t>(e);
                iw_[out++] = e;
            } else {
                kind_[e] = Kind::Gone;  // absorbed into p
                w_[e] = 0;
            }
        }
        const size_t elements = out - first;
        for (size_t t = elementsEnd; t < last; ++t) {
            const int j = iw_[t];
            if (kind_[j] != Kind::Variable || nv_[j] <= 0) continue;
            outside += nv_[j];
            hash += static_cast<uint64_t>(j);
            iw_[out++] = j;
        }
        if (out == first) {  // touches p alone: eliminated with it
            kind_[i] = Kind::Gone;
            mergedInto_[i] = p;
            nv_[i] = 0;
            eliminated_ += nvi;
            absorbedWeight += nvi;
            degme -= nvi;
            continue;
        }
        // p joins the elements: the first variable, if any, moves to the
        // slot freed by p itself or by an element p absorbed.
        const size_t pSlot = first + elements;
        const bool room = out < last;  // always, as adjacency stays symmetric
        if (room) {
            if (out > pSlot) iw_[out] = iw_[pSlot];
            iw_[pSlot] = p;
        }
        elen_[i] = static_cast<int>(elements) + (room ? 1 : 0);
        len_[i] = static_cast<int>(out - first) + (room ? 1 : 0);
        const int64_t bound = std::min<int64_t>(static_cast<int64_t>(degree_[i]) + degme - nvi, outside + degme - nvi);
        degree_[i] = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(bound, n_)));
        hashOf_[i] = static_cast<int>((hash + static_cast<uint64_t>(p)) % 2147483647u);
    }
}

// Variables of the new element with the same lists are merged into one.
// They are found through a hash table of their own, sized to them, so that
// it stays in cache.
void QuotientGraph::mergeIndistinguishable(size_t begin, size_t end) {
    size_t slots = 1;
    while (slots < 2 * (end - begin)) slots *= 2;
    hashHead_.assign(slots, -1);
    for (size_t k = begin; k < end; ++k) {
        const int i = iw_[k];
        if (kind_[i] != Kind::Variable) continue;
        const size_t slot = hashOf_[i] & (slots - 1);
        hashNext_[i] = hashHead_[slot];
        hashHead_[slot] = i;
    }
    for (size_t slot = 0; slot < slots; ++slot) {
        for (int i = hashHead_[slot]; i != -1; i = hashNext_[i]) {
            if (hashNext_[i] == -1) break;
            ++markStamp_;
            for (int t = pe_[i]; t < pe_[i] + len_[i]; ++t) mark_[iw_[t]] = markStamp_;
            int before = i;
            for (int j = hashNext_[i]; j != -1; j = hashNext_[j]) {
                if (hashOf_[j] != hashOf_[i] || !sameLists(i, j)) {
                    before = j;
                    continue;
                }
                nv_[i] += nv_[j];  // both negated while in the new element
                degree_[i] = std::max(0, degree_[i] + nv_[j]);
                nv_[j] = 0;
                kind_[j] = Kind::Gone;
                mergedInto_[j] = i;
                hashNext_[before] = hashNext_[j];
            }
        }
    }
}

bool QuotientGraph::sameLists(int i, int j) {
    if (len_[i] != len_[j] || elen_[i] != elen_[j]) return false;
    for (int t = pe_[j]; t < pe_[j] + len_[j]; ++t)
        if (mark_[iw_[t]] != markStamp_) return false;
    return true;
}

void QuotientGraph::ensureRoom(size_t needed) {
    if (iw_.size() - free_ >= needed) return;
    collectGarbage();
    if (iw_.size() - free_ < needed) iw_.resize(free_ + needed + iw_.size() / 2);
}

// The live lists moved to the front of iw_, in their order.
void QuotientGraph::collectGarbage() {
    std::vector<std::pair<int, int>> lists;  // (start, node)
    for (int v = 0; v < n_; ++v)
        if (kind_[v] != Kind::Gone && len_[v] > 0) lists.emplace_back(pe_[v], v);
    std::sort(lists.begin(), lists.end());
    size_t out = 0;
    for (const auto& [from, v] : lists) {
        std::copy(iw_.begin() + from, iw_.begin() + from + len_[v], iw_.begin() + static_cast<long>(out));
        pe_[v] = static_cast<int>(out);
        out += static_cast<size_t>(len_[v]);
    }
    free_ = out;
}

}  // namespace

SymmetricGraph graphOf(const LowerCsc& a) {
    SymmetricGraph g;
    g.n = a.dim;
    g.start.assign(static_cast<size_t>(a.dim) + 1, 0);
    for (int c = 0; c < a.dim; ++c)
        for (int e = a.start[c]; e < a.start[c + 1]; ++e)
            if (a.index[e] != c) ++g.start[c + 1], ++g.start[a.index[e] + 1];
    std::partial_sum(g.start.begin(), g.start.end(), g.start.begin());
    g.index.resize(g.start[a.dim]);
    std::vector<int> next(g.start.begin(), g.start.end() - 1);
    for (int c = 0; c < a.dim; ++c)
        for (int e = a.start[c]; e < a.start[c + 1]; ++e)
            if (a.index[e] != c) {
                g.index[next[c]++] = a.index[e];
                g.index[next[a.index[e]]++] = c;
            }
    return g;
}

std::vector<int> minimumDegreeOrder(const SymmetricGraph& g) {
    if (g.n == 0) return {};
    std::vector<int> order = QuotientGraph(g).order();
    // Only the fill depends on the order: should it not be a permutation, the given order serves.
    std::vector<char> seen(g.n, 0);
    bool permutation = order.size() == static_cast<size_t>(g.n);
    for (size_t k = 0; permutation && k < order.size(); ++k)
        permutation = order[k] >= 0 && order[k] < g.n && !seen[order[k]] && (seen[order[k]] = 1);
    if (!permutation) {
        order.resize(g.n);
        std::iota(order.begin(), order.end(), 0);
    }
    return order;
}

}  // namespace vdl
