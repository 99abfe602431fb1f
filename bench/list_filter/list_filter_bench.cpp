// list_filter_bench.cpp - the filter box over the detail list with 1,000,000 transactions:
// the CPU time of each keystroke's refilter (the rows matched against every column's text as
// the plug-in shows it) while a person types "t0012", deletes it and types "psb012 7"
// (goal: at most 100 ms each); the first keystroke also builds the search index, and a sort
// with the filter on keeps it.
//
//   bench_list_filter [ENTRIES]     (default 1000000)
// SPDX-License-Identifier: Apache-2.0
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HostApp.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "list_bench_support.h"
#include "transaction_location.h"

namespace {

using bench_location::ItemNamed;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double CpuMs(F&& f) {
  double start = CpuSeconds();
  f();
  return (CpuSeconds() - start) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const long entries = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000;
  bench_location::ListBenchHost host;
  if (!host.Open("list-filter", entries)) return 1;
  CTreeCtrl& tree = ImsTreeView()->GetTree();
  CIdeListCtrl& list = ImsDetailView()->GetList();
  HTREEITEM transactions = ItemNamed(tree, "Transactions");
  if (!transactions) return 1;
  tree.UserClick(transactions);
  if (list.GetItemCount() != entries) {
    std::fprintf(stderr, "the list shows %d rows, not %ld\n", list.GetItemCount(), entries);
    return 1;
  }

  std::printf("entries           %ld transactions, %d columns\n", entries, list.GetColumnCount());
  // The filter box gets the focus: the index is read in slices, as the window does it while
  // it waits for the first key.
  const int kSlice = 20000;
  double prepared = 0, largestSlice = 0;
  int slices = 0;
  for (bool done = false; !done; ++slices) {
    double ms = CpuMs([&] { done = list.PrepareFilter(kSlice); });
    prepared += ms;
    largestSlice = std::max(largestSlice, ms);
  }
  std::printf("search index      %.1f ms CPU in %d slices of %d rows (largest %.1f ms), %.1f MiB\n", prepared, slices,
              kSlice, largestSlice, static_cast<double>(list.FilterIndexBytes()) / (1024 * 1024));

  // What a person types, one keystroke a step.
  const char* typed[] = {"t", "t0", "t00", "t001", "t0012", "t001", "t00", "t0", "t", "", "p", "ps", "psb", "psb0", "psb01",
                         "psb012", "psb012 ", "psb012 7"};
  double worst = 0;
  for (const char* text : typed) {
    double ms = CpuMs([&] { list.SetFilterText(text); });
    int shown = list.GetVisibleCount();
    std::printf("  \"%s\"%*s %8.1f ms CPU  %8d shown\n", text, static_cast<int>(10 - std::string(text).size()), "", ms, shown);
    worst = std::max(worst, ms);
  }
  double sort = CpuMs([&] { list.UserColumnClick(4); });
  int afterSort = list.GetVisibleCount();
  double sorted = CpuMs([&] { list.SetFilterText("psb012 70"); });
  std::printf("sort by SPA Size with the filter on: %.1f ms CPU (%d shown); the next keystroke %.1f ms CPU\n", sort,
              afterSort, sorted);
  std::printf("worst keystroke   %.1f ms CPU (goal: at most 100)\n", worst);

  // Without the index read ahead (the list filled again, a key at once), the first key reads it.
  tree.UserClick(ItemNamed(tree, "IMS System"));
  list.SetFilterText("");
  tree.UserClick(transactions);
  double cold = CpuMs([&] { list.SetFilterText("t0012"); });
  std::printf("a first key before the index is read: %.1f ms CPU (the window runs it in slices)\n", cold);
  host.Close();
  return 0;
}
