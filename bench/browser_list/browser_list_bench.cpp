// browser_list_bench.cpp - what the location window costs for a transaction file of ENTRIES
// entries: selecting "Transactions" in the tree (catalog load, list fill, refresh), then
// sorting by "SPA Size" (a number) and by "Last Gen" (a date), each against LoadCategory
// alone in the same run, and the peak memory of the list above the host's idle size. Goals:
// select at most 1.3 times the load (1.25 from 1,000,000 entries on); a sort at most 0.3 times (100,000 entries) or 0.5 times
// (1,000,000); at most 24 MiB (100,000) or 160 MiB (1,000,000) above idle.
//
//   bench_browser_list [ROUNDS [ENTRIES]]     (default 9 rounds of 100000 entries)
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "ImsDetailView.h"
#include "ImsView.h"
#include "catalog_store.h"
#include "bench_support.h"
#include "list_bench_support.h"
#include "transaction_location.h"

namespace store = imsrt::store;

namespace {

using bench_location::ItemNamed;

using bench::Median;
using bench::ResetPeak;
using bench::Seconds;
using bench::StatusKiB;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const long entries = argc > 2 ? std::max(1L, std::atol(argv[2])) : 100000;
  bench_location::ListBenchHost host;
  if (!host.Open("browser-list", entries, bench_location::Shape::RealShaped)) return 1;
  CTreeCtrl& tree = ImsTreeView()->GetTree();
  CImsDetailView& view = *ImsDetailView();
  CIdeListCtrl& list = view.GetList();
  HTREEITEM transactions = ItemNamed(tree, "Transactions");
  HTREEITEM root = ItemNamed(tree, "IMS System");
  if (!transactions || !root) {
    std::fprintf(stderr, "the tree offers no Transactions item\n");
    return 1;
  }

  // Idle: the window open on the root, nothing listed; the catalog routine loaded once.
  tree.UserClick(transactions);
  tree.UserClick(root);
  view.m_transactions.RemoveAll();
  const long idleKiB = StatusKiB("VmRSS:");
  ResetPeak();

  std::vector<double> selects, loads, spaSorts, genSorts;
  for (int r = 0; r < rounds; ++r) {
    selects.push_back(Seconds([&] { tree.UserClick(transactions); }));
    if (list.GetItemCount() != entries) {
      std::fprintf(stderr, "the list shows %d rows, not %ld\n", list.GetItemCount(), entries);
      return 1;
    }
    // Sort by SPA Size (column 4), then by Last Gen (column 7); each first click sorts up.
    spaSorts.push_back(Seconds([&] { list.UserColumnClick(4); }));
    genSorts.push_back(Seconds([&] { list.UserColumnClick(7); }));
    loads.push_back(Seconds([&] { view.LoadCategory(); }));
    tree.UserClick(root);  // leave the category: the next click selects it afresh, unsorted
    view.m_list.SetSortColumn(-1);
  }
  const long peakKiB = StatusKiB("VmHWM:");

  const double select = Median(selects), load = Median(loads), spa = Median(spaSorts), gen = Median(genSorts);
  // The goals of the larger size from a million entries on.
  const bool large = entries >= 1000000;
  const double sortGoal = large ? 0.5 : 0.3;
  const int memoryGoal = large ? 160 : 24;
  const double selectGoal = large ? 1.25 : 1.3;
  std::printf("entries                       %ld transactions in one location\n", entries);
  std::printf("LoadCategory alone (median)   %.1f ms\n", load * 1e3);
  std::printf("select and fill (median)      %.1f ms  ratio %.2f  (goal: at most %.2f)\n", select * 1e3,
              select / load, selectGoal);
  std::printf("sort by SPA Size (median)     %.1f ms  ratio %.2f  (goal: at most %.1f)\n", spa * 1e3, spa / load,
              sortGoal);
  std::printf("sort by Last Gen (median)     %.1f ms  ratio %.2f  (goal: at most %.1f)\n", gen * 1e3, gen / load,
              sortGoal);
  std::printf("peak memory above idle        %.1f MiB  (idle %.1f MiB; goal: at most %d)\n",
              (peakKiB - idleKiB) / 1024.0, idleKiB / 1024.0, memoryGoal);
  host.Close();
  return 0;
}
