// search_plan.cpp - reading a call's SSAs into a search plan, and keeping it for the next call.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/search_plan.h"

#include <algorithm>

namespace imsrt::dli {

bool SearchPlans::Reuse(const std::vector<const unsigned char*>& addresses) {
  if (!m_valid || addresses != m_addresses) return false;
  // Byte by byte, so that no byte past the first difference outside a value is read: the
  // SSA there may now be a shorter one. A value is as long as its field, whatever its bytes.
  bool values = false;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string& old = m_bytes[i];
    for (std::size_t b = 0; b < old.size(); ++b)
      if (addresses[i][b] != static_cast<unsigned char>(old[b])) {
        if (!m_isValue[i][b]) return false;
        values = true;
      }
  }
  if (!values) return true;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    Ssa& ssa = m_plan.ssas[i];
    const char* bytes = reinterpret_cast<const char*>(addresses[i]);
    if (ssa.keyed) ssa.concatenatedKey.assign(bytes + ssa.keyAt, ssa.concatenatedKey.size());
    for (Qualification& q : ssa.qualifications) q.value.assign(bytes + q.valueAt, q.value.size());
    m_bytes[i].assign(bytes, m_bytes[i].size());
  }
  return true;
}

void SearchPlans::MarkValues() {
  m_isValue.resize(m_plan.ssas.size());
  for (std::size_t i = 0; i < m_plan.ssas.size(); ++i) {
    const Ssa& ssa = m_plan.ssas[i];
    std::string& marks = m_isValue[i];
    marks.assign(m_bytes[i].size(), 0);
    if (ssa.keyed) std::fill_n(marks.begin() + static_cast<std::ptrdiff_t>(ssa.keyAt), ssa.concatenatedKey.size(), 1);
    for (const Qualification& q : ssa.qualifications)
      std::fill_n(marks.begin() + static_cast<std::ptrdiff_t>(q.valueAt), q.value.size(), 1);
  }
}

const SearchPlan& SearchPlans::Read(const std::vector<const unsigned char*>& addresses, std::size_t limit,
                                    const db::DatabaseDescription& dbd, const std::vector<bool>& sensitive) {
  if (Reuse(addresses)) return m_plan;
  m_valid = false;
  SearchPlan& plan = m_plan;
  plan.status.clear();
  plan.failedSsa = 0;
  plan.ssas.resize(addresses.size());
  plan.lengths.assign(addresses.size(), 0);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    std::string status = ParseSsa(addresses[i], limit, dbd, sensitive, &plan.ssas[i]);
    plan.lengths[i] = plan.ssas[i].length;
    if (!status.empty()) {
      plan.status = std::move(status);
      plan.failedSsa = i + 1;
      return plan;
    }
    // IBM, DL/I status codes, AC: each SSA names a dependent of the one before it.
    if (i > 0 && (plan.ssas[i].segment == plan.ssas[i - 1].segment ||
                  !dbd.OnPath(plan.ssas[i - 1].segment, plan.ssas[i].segment))) {
      plan.status = "AC";
      return plan;
    }
  }
  Build(dbd);
  m_addresses = addresses;
  m_bytes.resize(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i)
    m_bytes[i].assign(reinterpret_cast<const char*>(addresses[i]), plan.lengths[i]);
  MarkValues();
  m_valid = true;
  return plan;
}

void SearchPlans::Build(const db::DatabaseDescription& dbd) {
  SearchPlan& plan = m_plan;
  plan.path.clear();
  if (!plan.ssas.empty())
    for (int i = plan.ssas.back().segment; i >= 0; i = dbd.Segment(i).parent) plan.path.insert(plan.path.begin(), i);
  const std::size_t n = plan.path.size();
  plan.requirement.assign(n, nullptr);
  plan.first.assign(n, false);
  plan.last.assign(n, false);
  plan.stay.assign(n, false);
  plan.into.assign(n, false);
  plan.pathCall = plan.stays = plan.maximumKey = false;
  plan.parentageLevel = 0;
  for (const Ssa& s : plan.ssas) {
    const std::size_t level = static_cast<std::size_t>(dbd.Segment(s.segment).level - 1);
    plan.requirement[level] = &s;
    plan.first[level] = s.Has('F');
    plan.last[level] = s.Has('L');
    plan.into[level] = s.Has('D');
    plan.pathCall = plan.pathCall || s.Has('D');
    // IBM, command codes U and V: U stays at its own level, V at its level and every one above.
    if (s.Has('U') || s.Has('V')) {
      plan.stays = true;
      for (std::size_t l = s.Has('V') ? 0 : level; l <= level; ++l) plan.stay[l] = true;
    }
    if (s.Has('P')) plan.parentageLevel = static_cast<int>(level) + 1;
    // IBM, GB and GE: a search whose root key cannot go past a value ends there (GE), one
    // without such a maximum key runs to the end of the database (GB). A concatenated key
    // fixes the root's key; an OR leaves the search open.
    if (s.keyed) plan.maximumKey = true;
    if (level == 0) {
      bool open = false, bounded = false;
      for (const Qualification& q : s.qualifications) {
        open = open || q.orNext;
        bounded = bounded || (q.sequenceField && (q.relation == Relation::Equal || q.relation == Relation::Less ||
                                                  q.relation == Relation::LessEqual));
      }
      if (bounded && !open) plan.maximumKey = true;
    }
  }
}

}  // namespace imsrt::dli
