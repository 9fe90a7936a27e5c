#ifndef MAXBIP_LOCALROWS_H
#define MAXBIP_LOCALROWS_H

#include "core/CutGraph.h"
#include "core/Query.h"
#include "engines/cycle/LinearCut.h"
#include "engines/cycle/SignedGraph.h"

#include <vector>

// Rows that every largest cut of the graph keeps, though other cuts may
// break them. A node of a query's problem that changes side gives another
// colouring of the problem, worth what some cut of the graph is worth (the
// reductions lift every colouring to a cut of its value), so no more than
// the graph's maximum: at a colouring worth the maximum, the node's cut
// edges weigh at least half its edges' weight, rounded up, the weights
// being integers. A search that seeks largest cuts alone (a flag decision)
// may add them; the odd-cycle rows hold for every cut, these only there.
//
// Appends to out the row of each node of problem whose cut weight at the
// point x (by column) falls short of that by more than minViolation: minus
// the weights of its columns, each of weight other than 0, at most minus
// the least cut weight. Returns how many it appended.
int localRows(const SignedGraph& problem, const double* x, double minViolation, std::vector<LinearCut>& out);

// The same of each graph node in a group of several nodes of query, which
// the problem's rows leave out (its group changes side as one): the node's
// edges, mapped onto problem's columns, those inside a group being cut or
// not whatever the colouring. Skips a row with an end that the reduction
// eliminated (whose side the colouring does not give) or a pair of nodes
// that no column joins. Replaces out.
void memberRows(const CutGraph& graph, const Query& query, const SignedGraph& problem, std::vector<LinearCut>& out);

// Appends to out each of rows that x breaks by more than minViolation;
// returns how many.
int brokenRows(const std::vector<LinearCut>& rows, const double* x, double minViolation, std::vector<LinearCut>& out);

#endif
